#pragma once
// One COM reference, released when it goes: every object the call checks ask of the system
// (the audio engine's graph, the sensor monitor's reports) is held by one, so an early return
// leaks none.
template <typename T> class CReleasing {
public:
    CReleasing() = default;
    ~CReleasing()
    {
        if (m_p)
            m_p->Release();
    }
    CReleasing(const CReleasing &) = delete;
    CReleasing &operator=(const CReleasing &) = delete;
    T **operator&() { return &m_p; }
    T *operator->() const { return m_p; }
    T *Get() const { return m_p; }
    void **AsVoid() { return reinterpret_cast<void **>(&m_p); }

private:
    T *m_p = nullptr;
};
