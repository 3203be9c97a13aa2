#include "vigil/capture_session_check.h"

#include "vigil/com_reference.h"

#include <audiopolicy.h>
#include <mmdeviceapi.h>

namespace {

// The session spans several processes; a success code, missing from the platform headers.
const HRESULT AUDCLNT_S_NO_SINGLE_PROCESS_CODE = static_cast<HRESULT>(0x0889000DL);

// The answer over several sources of one kind (the sessions of an endpoint, the endpoints of
// the engine): a call found in any one is a call, whatever the others answer; "none" holds
// only when every one of them answered.
template <typename Index, typename AnswerOf>
SourceAnswer AnswerOfAll(Index count, AnswerOf answerOf)
{
    SourceAnswer answer = SOURCE_NOT_IN_USE;
    for (Index i = 0; i < count; ++i) {
        const SourceAnswer one = answerOf(i);
        if (one == SOURCE_IN_USE)
            return SOURCE_IN_USE;
        if (one == SOURCE_CANNOT_TELL)
            answer = SOURCE_CANNOT_TELL;
    }
    return answer;
}

// One session: SOURCE_IN_USE when it is a call, SOURCE_NOT_IN_USE when not, and
// SOURCE_CANNOT_TELL when one of its answers failed.
SourceAnswer SessionAnswer(IAudioSessionControl *session,
                           const std::function<bool(DWORD)> &isOtherInThisSession)
{
    // The state first: most sessions are inactive and need no further question.
    AudioSessionState state = AudioSessionStateInactive;
    if (FAILED(session->GetState(&state)))
        return SOURCE_CANNOT_TELL;
    if (state != AudioSessionStateActive)
        return SOURCE_NOT_IN_USE;
    CReleasing<IAudioSessionControl2> session2;
    if (FAILED(session->QueryInterface(__uuidof(IAudioSessionControl2), session2.AsVoid())))
        return SOURCE_CANNOT_TELL;
    const HRESULT systemSounds = session2->IsSystemSoundsSession();
    if (FAILED(systemSounds))
        return SOURCE_CANNOT_TELL;
    if (systemSounds == S_OK)
        return SOURCE_NOT_IN_USE;
    DWORD processId = 0;
    const HRESULT process = session2->GetProcessId(&processId);
    if (FAILED(process))
        return SOURCE_CANNOT_TELL;
    // A session of several processes is no session of ours alone.
    if (process == AUDCLNT_S_NO_SINGLE_PROCESS_CODE)
        return SOURCE_IN_USE;
    return isOtherInThisSession(processId) ? SOURCE_IN_USE : SOURCE_NOT_IN_USE;
}

// Every session of one endpoint; SOURCE_CANNOT_TELL when the list cannot be had whole.
SourceAnswer EndpointAnswer(IMMDevice *endpoint,
                            const std::function<bool(DWORD)> &isOtherInThisSession)
{
    CReleasing<IAudioSessionManager2> manager;
    CReleasing<IAudioSessionEnumerator> sessions;
    int count = 0;
    if (FAILED(endpoint->Activate(__uuidof(IAudioSessionManager2), CLSCTX_INPROC_SERVER, nullptr,
                                  manager.AsVoid())) ||
        FAILED(manager->GetSessionEnumerator(&sessions)) || FAILED(sessions->GetCount(&count)))
        return SOURCE_CANNOT_TELL;
    return AnswerOfAll(count, [&](int i) {
        CReleasing<IAudioSessionControl> session;
        return SUCCEEDED(sessions->GetSession(i, &session))
                   ? SessionAnswer(session.Get(), isOtherInThisSession)
                   : SOURCE_CANNOT_TELL;
    });
}

}  // namespace

SourceAnswer CaptureSessionsAnswer(IMMDeviceEnumerator *enumerator,
                                   const std::function<bool(DWORD)> &isOtherInThisSession)
{
    CReleasing<IMMDeviceCollection> endpoints;
    UINT count = 0;
    if (FAILED(enumerator->EnumAudioEndpoints(eCapture, DEVICE_STATE_ACTIVE, &endpoints)) ||
        FAILED(endpoints->GetCount(&count)))
        return SOURCE_CANNOT_TELL;
    // Without an active capture endpoint the engine knows of no microphone: a device it
    // cannot see may still be in use, so the record decides.
    if (count == 0)
        return SOURCE_CANNOT_TELL;
    return AnswerOfAll(count, [&](UINT i) {
        CReleasing<IMMDevice> endpoint;
        return SUCCEEDED(endpoints->Item(i, &endpoint))
                   ? EndpointAnswer(endpoint.Get(), isOtherInThisSession)
                   : SOURCE_CANNOT_TELL;
    });
}
