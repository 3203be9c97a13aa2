// The call check against the real registry of the Wine prefix, where the tests write the
// microphone and camera record as the system's privacy indicator would (Wine keeps none),
// and real processes: the test program itself and call_program.exe stand for a call
// program that runs. What Wine cannot show (another log-on session, presentation mode, a
// chosen system start, a Store app's package, the audio engine's sessions, the camera's
// sensor monitor) goes through the check's seams, named so in the tests. Without a seam the
// microphone is asked of Wine's own audio engine, which cannot list sessions: its record
// decides, as in the daemon's end-to-end tests.
#include "tests/fixtures/fake_audio_engine.h"
#include "tests/fixtures/fake_sensor_monitor.h"
#include "tests/fixtures/program_launcher.h"
#include "vigil/call_or_presentation_check.h"
#include "vigil/sensor_activity_api.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ULONGLONG FileTimeNow()
{
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    return (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

const ULONGLONG kMinute = 60ull * 10000000;
const ULONGLONG kNow = FileTimeNow();
const ULONGLONG kBeforeTheStart = kNow - GetTickCount64() * 10000 - 60 * kMinute;

std::wstring OwnPath()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::wstring FolderOf(const std::wstring &path)
{
    return path.substr(0, path.find_last_of(L'\\'));
}

// A program path as the record names its key: '#' for each '\'.
std::wstring KeyNameOf(std::wstring path)
{
    for (wchar_t &c : path) {
        if (c == L'\\')
            c = L'#';
    }
    return path;
}

std::wstring Upper(std::wstring text)
{
    CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// How an entry's two values are written: as the system writes them, or damaged. The damaged
// ones carry what would read as "in use" if their type or size were not looked at.
enum Form {
    QWORDS,
    START_AS_BINARY,
    STOP_AS_DWORD,
    STOP_OF_FOUR_BYTES,
    START_OF_TWELVE_BYTES,
    NO_STOP,
    NO_VALUES
};

struct Entry {
    const wchar_t *device;  // "microphone" or "webcam"
    bool desktop;           // under NonPackaged, named after `name` as a path
    std::wstring name;      // the package family, or the program's path
    ULONGLONG start, stop;
    Form form;
};

void WriteEntry(const Entry &e)
{
    std::wstring path = std::wstring(CONSENT_STORE_KEY) + L"\\" + e.device;
    path += e.desktop ? L"\\NonPackaged\\" + KeyNameOf(e.name) : L"\\" + e.name;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    auto value = [&](const wchar_t *name, DWORD type, const void *data, DWORD size) {
        RegSetValueExW(key, name, 0, type, static_cast<const BYTE *>(data), size);
    };
    const BYTE twelve[12] = {1};
    const DWORD zero = 0;
    if (e.form == START_AS_BINARY)
        value(L"LastUsedTimeStart", REG_BINARY, &e.start, sizeof e.start);
    else if (e.form == START_OF_TWELVE_BYTES)
        value(L"LastUsedTimeStart", REG_QWORD, twelve, sizeof twelve);
    else if (e.form != NO_VALUES)
        value(L"LastUsedTimeStart", REG_QWORD, &e.start, sizeof e.start);
    if (e.form == STOP_AS_DWORD)
        value(L"LastUsedTimeStop", REG_DWORD, &zero, sizeof zero);
    else if (e.form == STOP_OF_FOUR_BYTES)
        value(L"LastUsedTimeStop", REG_QWORD, &zero, sizeof zero);
    else if (e.form != NO_STOP && e.form != NO_VALUES)
        value(L"LastUsedTimeStop", REG_QWORD, &e.stop, sizeof e.stop);
    RegCloseKey(key);
}

void ClearRecord()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, CONSENT_STORE_KEY);
}

// The check with the answers Wine cannot give, each through its seam where set: the audio
// engine's graph, the camera's sensor monitor, one process of another log-on session, and one
// process of a Store app's package.
class CSeamedCheck : public CCallOrPresentationCheck {
public:
    CSeamedCheck() : CCallOrPresentationCheck(L"C:\\Elsewhere") {}

    CFakeAudioEngine *engine = nullptr;     // none: Wine's engine
    CFakeSensorMonitor *sensors = nullptr;  // none: Wine, which has no monitor
    DWORD processOfAnotherSession = 0;      // none: every process in the test's session
    DWORD packagedProcess = 0;              // the one process of a package, of family:
    std::wstring packageFamily;

protected:
    HRESULT CreateDeviceEnumerator(IMMDeviceEnumerator **enumerator) override
    {
        return engine ? engine->CreateEnumerator(enumerator)
                      : CCallOrPresentationCheck::CreateDeviceEnumerator(enumerator);
    }
    HRESULT CreateSensorActivityMonitor(CSensorMonitorLibrary &library,
                                        IMFSensorActivitiesReportCallback *callback,
                                        IMFSensorActivityMonitor **monitor) override
    {
        return sensors ? sensors->Create(callback, monitor)
                       : CCallOrPresentationCheck::CreateSensorActivityMonitor(library, callback,
                                                                               monitor);
    }
    bool SessionOfProcess(DWORD processId, DWORD *session) override
    {
        if (!CCallOrPresentationCheck::SessionOfProcess(processId, session))
            return false;
        if (processOfAnotherSession && processId == processOfAnotherSession)
            ++*session;
        return true;
    }
    bool PackageFamilyOfProcess(DWORD processId, std::wstring *family) override
    {
        if (!packagedProcess || processId != packagedProcess)
            return false;
        *family = packageFamily;
        return true;
    }
};

class CallCheck : public ::testing::Test {
protected:
    // As on the daemon's worker, which asks the audio engine.
    void SetUp() override
    {
        CoInitialize(nullptr);
        ClearRecord();
    }
    void TearDown() override
    {
        ClearRecord();
        CoUninitialize();
    }
    static void Write(const std::vector<Entry> &entries)
    {
        for (const Entry &e : entries)
            WriteEntry(e);
    }
};

const std::wstring kNotRunning = L"C:\\Program Files\\Nowhere\\call.exe";
const wchar_t kStoreApp[] = L"Example.Calls_1a2b3c4d5e6f7";
const wchar_t kStaleStoreApp[] = L"Example.Recorder_7f6e5d4c3b2a1";

TEST_F(CallCheck, OneEntryOfEachKindOnEachDevice)
{
    const std::wstring running = OwnPath();
    const struct Row {
        const char *name;
        bool desktop;
        std::wstring program;
        ULONGLONG start, stop;
        Form form;
        bool on;
    } rows[] = {
        {"Store app in use, its package running", false, kStoreApp, kNow - kMinute, 0, QWORDS,
         true},
        {"Store app in use, no process of its package", false, kStaleStoreApp, kNow - kMinute, 0,
         QWORDS, false},
        {"Store app stopped", false, kStoreApp, kNow - 9 * kMinute, kNow - kMinute, QWORDS, false},
        {"Store app never used", false, kStoreApp, 0, 0, QWORDS, false},
        {"Store app started before the system", false, kStoreApp, kBeforeTheStart, 0, QWORDS,
         false},
        {"desktop program in use, running", true, running, kNow - kMinute, 0, QWORDS, true},
        {"its path in other letter cases", true, Upper(running), kNow - kMinute, 0, QWORDS, true},
        {"desktop program stopped", true, running, kNow - 9 * kMinute, kNow - kMinute, QWORDS,
         false},
        {"desktop program never used", true, running, 0, 0, QWORDS, false},
        {"desktop program started before the system", true, running, kBeforeTheStart, 0, QWORDS,
         false},
        {"desktop program in use but not running", true, kNotRunning, kNow - kMinute, 0, QWORDS,
         false},
        {"start of the wrong type", true, running, kNow - kMinute, 0, START_AS_BINARY, false},
        {"stop of the wrong type", true, running, kNow - kMinute, 0, STOP_AS_DWORD, false},
        {"start of twelve bytes", true, running, kNow - kMinute, 0, START_OF_TWELVE_BYTES, false},
        {"stop of four bytes", true, running, kNow - kMinute, 0, STOP_OF_FOUR_BYTES, false},
        {"no stop", true, running, kNow - kMinute, 0, NO_STOP, false},
        {"no values", false, kStoreApp, 0, 0, NO_VALUES, false},
    };
    for (const wchar_t *device : {L"microphone", L"webcam"}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(testing::Message()
                         << row.name << " (" << (device[0] == L'm' ? "microphone" : "camera")
                         << ")");
            ClearRecord();
            Write({{device, row.desktop, row.program, row.start, row.stop, row.form}});
            // The test program runs as the Store app's package.
            CSeamedCheck check;
            check.packagedProcess = GetCurrentProcessId();
            check.packageFamily = Upper(kStoreApp);
            EXPECT_EQ(check.IsCallOn(), row.on);
        }
    }
}

TEST_F(CallCheck, MissingOrEmptyKeysHoldNoCall)
{
    CCallOrPresentationCheck check;
    EXPECT_FALSE(check.IsCallOn()) << "no record at all, as before Windows 10 1903";
    for (const wchar_t *empty : {L"\\microphone", L"\\webcam\\NonPackaged"}) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER,
                                  (std::wstring(CONSENT_STORE_KEY) + empty).c_str(), 0, nullptr, 0,
                                  KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_FALSE(check.IsCallOn());
    }
}

TEST_F(CallCheck, OneProgramInUseAmongFiftyIsACall)
{
    // The fiftieth named so that it comes last.
    const struct {
        const char *name;
        std::wstring program;
        bool on;
    } rows[] = {
        {"its program not running", L"Z:\\zz\\call.exe", false},
        {"its program running", OwnPath(), true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ClearRecord();
        std::vector<Entry> entries;
        for (int i = 0; i < 49; ++i) {
            const std::wstring program = L"C:\\Programs\\P" + std::to_wstring(i) + L"\\p.exe";
            entries.push_back(
                {L"microphone", true, program, kNow - 9 * kMinute, kNow - kMinute, QWORDS});
        }
        entries.push_back({L"microphone", true, row.program, kNow - kMinute, 0, QWORDS});
        Write(entries);
        EXPECT_EQ(CCallOrPresentationCheck().IsCallOn(), row.on);
    }
}

// Our own programs in use never hold a rest back: call_program.exe copied as the daemon and
// as the eye-care program into a folder, and run from there.
TEST_F(CallCheck, OurOwnProgramsInUseAreNoCall)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"orvane-call-check";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring source = FolderOf(OwnPath()) + L"\\call_program.exe";
    for (const wchar_t *name : {L"OrvaneVigil.exe", L"OrvaneViridel.exe"}) {
        SCOPED_TRACE(testing::Message() << std::string(name, name + wcslen(name)));
        const std::wstring copy = folder + L"\\" + name;
        ASSERT_TRUE(CopyFileW(source.c_str(), copy.c_str(), FALSE));
        {
            CLaunchedProgram program;
            ASSERT_TRUE(program.Start(copy, L""));
            ClearRecord();
            Write({{L"webcam", true, copy, kNow - kMinute, 0, QWORDS}});
            EXPECT_FALSE(CCallOrPresentationCheck(folder).IsCallOn());
            EXPECT_FALSE(CCallOrPresentationCheck(Upper(folder)).IsCallOn());
            EXPECT_TRUE(CCallOrPresentationCheck(L"C:\\Elsewhere").IsCallOn())
                << "the same program, not in our folder";
        }
        DeleteFileW(copy.c_str());
    }
    RemoveDirectoryW(folder.c_str());
}

// Wine starts the system with the host, and can be given no other start. The test program
// runs as the Store app's package.
class CStartAtCheck : public CSeamedCheck {
public:
    explicit CStartAtCheck(ULONGLONG start) : m_start(start)
    {
        packagedProcess = GetCurrentProcessId();
        packageFamily = kStoreApp;
    }

protected:
    ULONGLONG SystemStartTime() override { return m_start; }

private:
    ULONGLONG m_start;
};

TEST_F(CallCheck, AnEntryCountsOnlyWhenItStartedAfterTheSystem_StartThroughASeam)
{
    const ULONGLONG systemStart = kNow - 30 * kMinute;
    for (const bool desktop : {false, true}) {
        SCOPED_TRACE(desktop ? "desktop program" : "Store app");
        const std::wstring program = desktop ? OwnPath() : kStoreApp;
        Write({{L"microphone", desktop, program, systemStart, 0, QWORDS}});
        EXPECT_FALSE(CStartAtCheck(systemStart).IsCallOn()) << "started with the system";
        Write({{L"microphone", desktop, program, systemStart + 1, 0, QWORDS}});
        EXPECT_TRUE(CStartAtCheck(systemStart).IsCallOn()) << "started just after it";
        ClearRecord();
    }
}

// Wine runs every process in one log-on session: here every process but the test's own runs
// in another one.
class CAnotherSessionCheck : public CSeamedCheck {
protected:
    bool SessionOfProcess(DWORD processId, DWORD *session) override
    {
        *session = processId == GetCurrentProcessId() ? 1 : 2;
        return true;
    }
};

TEST_F(CallCheck, AProgramRunningInAnotherSessionIsNoCall_SessionsAndPackagesThroughSeams)
{
    const std::wstring program = FolderOf(OwnPath()) + L"\\call_program.exe";
    CLaunchedProgram call;
    ASSERT_TRUE(call.Start(program, L""));
    const DWORD callId = GetProcessId(call.Process());
    for (const bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "desktop program" : "Store app, call_program.exe its process");
        ClearRecord();
        Write({{L"microphone", desktop, desktop ? program : kStoreApp, kNow - kMinute, 0, QWORDS}});
        CSeamedCheck here;
        CAnotherSessionCheck there;
        for (CSeamedCheck *check : {&here, static_cast<CSeamedCheck *>(&there)}) {
            check->packagedProcess = callId;
            check->packageFamily = kStoreApp;
        }
        EXPECT_TRUE(here.IsCallOn()) << "running in this session";
        EXPECT_FALSE(there.IsCallOn());
    }
}

// Wine runs no process of a package: a Store app's entry in use is then no call.
TEST_F(CallCheck, AStoreAppEntryWithoutItsPackageRunningIsNoCall_WinesOwnAnswer)
{
    Write({{L"microphone", false, kStoreApp, kNow - kMinute, 0, QWORDS},
           {L"webcam", false, kStoreApp, kNow - kMinute, 0, QWORDS}});
    EXPECT_FALSE(CCallOrPresentationCheck().IsCallOn());
}

// The shell's answer, through the seam, as Windows can give each of them.
class CNotificationStateCheck : public CCallOrPresentationCheck {
public:
    CNotificationStateCheck(HRESULT result, QUERY_USER_NOTIFICATION_STATE state)
        : m_result(result), m_state(state)
    {
    }

protected:
    HRESULT QueryNotificationState(QUERY_USER_NOTIFICATION_STATE *state) override
    {
        *state = m_state;
        return m_result;
    }

private:
    HRESULT m_result;
    QUERY_USER_NOTIFICATION_STATE m_state;
};

TEST_F(CallCheck, OnlyPresentationModeIsAPresentation_AnswersThroughASeam)
{
    const struct {
        HRESULT result;
        QUERY_USER_NOTIFICATION_STATE state;
        bool on;
    } rows[] = {
        {S_OK, QUNS_NOT_PRESENT, false},
        {S_OK, QUNS_BUSY, false},
        {S_OK, QUNS_RUNNING_D3D_FULL_SCREEN, false},  // left to the full-screen rule
        {S_OK, QUNS_PRESENTATION_MODE, true},
        {S_OK, QUNS_ACCEPTS_NOTIFICATIONS, false},
        {S_OK, QUNS_QUIET_TIME, false},                                // quiet hours: not reliable
        {S_OK, static_cast<QUERY_USER_NOTIFICATION_STATE>(7), false},  // QUNS_APP, Windows 8 on
        {E_FAIL, QUNS_PRESENTATION_MODE, false},  // an answer that failed is none
    };
    for (const auto &row : rows) {
        CNotificationStateCheck check(row.result, row.state);
        EXPECT_EQ(check.IsPresentationOn(), row.on) << "row " << (&row - rows);
        EXPECT_EQ(check.IsCallOrPresentationOn(), row.on) << "row " << (&row - rows);
    }
    // The real shell of Wine answers that it accepts notifications.
    EXPECT_FALSE(CCallOrPresentationCheck().IsPresentationOn());
}

// The audio engine's answer for the microphone, or its record where the engine cannot tell:
// each row is looked at with the microphone's record in use and without. call_program.exe is
// another process of this session; the test program is ours.
enum EngineSays { ENGINE_NO_CALL, ENGINE_CALL, RECORD_DECIDES };

class AudioEngineCall : public CallCheck {
protected:
    void SetUp() override
    {
        CallCheck::SetUp();
        ASSERT_TRUE(m_call.Start(FolderOf(OwnPath()) + L"\\call_program.exe", L""));
        other = GetProcessId(m_call.Process());
    }
    // The check through `engine`, with the microphone's record in use or not; false when a
    // reference of the engine's graph was left.
    void ExpectAnswer(CFakeAudioEngine &engine, EngineSays says)
    {
        for (const bool recordInUse : {false, true}) {
            SCOPED_TRACE(recordInUse ? "its record in use" : "no record");
            ClearRecord();
            if (recordInUse)
                Write({{L"microphone", true, OwnPath(), kNow - kMinute, 0, QWORDS}});
            CSeamedCheck check;
            check.engine = &engine;
            const bool expected = says == RECORD_DECIDES ? recordInUse : says == ENGINE_CALL;
            EXPECT_EQ(check.IsCallOn(), expected);
            EXPECT_EQ(engine.LiveReferences(), 0) << "references left after the look";
        }
    }

    CLaunchedProgram m_call;
    DWORD other = 0;
    const DWORD own = GetCurrentProcessId();
};

TEST_F(AudioEngineCall, AnActiveSessionOfAnotherProcessIsACallAndNoneIsFinal)
{
    const AudioSessionState ACTIVE = AudioSessionStateActive, INACTIVE = AudioSessionStateInactive,
                            EXPIRED = AudioSessionStateExpired;
    const FakeAudioSession otherActive = {other, ACTIVE};
    const FakeAudioSession otherInactive = {other, INACTIVE};
    const struct Row {
        const char *name;
        std::vector<FakeCaptureEndpoint> endpoints;
        EngineSays says;
        const char *failingCall;
        HRESULT failure;
        int failingCallSucceedsFirst;
    } rows[] = {
        {"another process active on the only endpoint", {{{otherActive}}}, ENGINE_CALL},
        {"another process active on the second endpoint",
         {{{otherInactive}}, {{otherInactive, otherActive}}},
         ENGINE_CALL},
        {"our own session active", {{{{own, ACTIVE}}}}, ENGINE_NO_CALL},
        {"the system sounds active", {{{{other, ACTIVE, true}}}}, ENGINE_NO_CALL},
        {"inactive and expired sessions", {{{otherInactive, {other, EXPIRED}}}}, ENGINE_NO_CALL},
        {"a session of an ended process", {{{{0xFFFFFFF0u, ACTIVE}}}}, ENGINE_NO_CALL},
        {"a session of several processes",
         {{{{0, ACTIVE, false, FAKE_AUDCLNT_S_NO_SINGLE_PROCESS}}}},
         ENGINE_CALL},
        {"endpoints without sessions", {{}, {}}, ENGINE_NO_CALL},
        {"no active capture endpoint", {}, RECORD_DECIDES},
        {"the session list not implemented, as under Wine",
         {{{otherInactive}}},
         RECORD_DECIDES,
         "IAudioSessionManager2::GetSessionEnumerator",
         E_NOTIMPL},
        {"no audio engine",
         {{{otherActive}}},
         RECORD_DECIDES,
         "CoCreateInstance",
         REGDB_E_CLASSNOTREG},
        {"the second endpoint's list not implemented, a call on the first",
         {{{otherActive}}, {{otherInactive}}},
         ENGINE_CALL,
         "IAudioSessionManager2::GetSessionEnumerator",
         E_NOTIMPL,
         1},
        {"the second endpoint's list not implemented, none on the first",
         {{{otherInactive}}, {{otherActive}}},
         RECORD_DECIDES,
         "IAudioSessionManager2::GetSessionEnumerator",
         E_NOTIMPL,
         1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CFakeAudioEngine engine;
        engine.endpoints = row.endpoints;
        if (row.failingCall) {
            engine.failingCall = row.failingCall;
            engine.failure = row.failure;
            engine.failingCallSucceedsFirst = row.failingCallSucceedsFirst;
        }
        ExpectAnswer(engine, row.says);
    }
}

TEST_F(AudioEngineCall, AnyCallOfTheEngineThatFailsLeavesTheMicrophoneToItsRecord)
{
    // Every kind of session the check asks each question of, and none a call.
    const std::vector<FakeCaptureEndpoint> endpoints = {
        {{{own, AudioSessionStateActive}, {other, AudioSessionStateActive, true}}},
        {{{other, AudioSessionStateInactive}}}};
    CFakeAudioEngine clean;
    clean.endpoints = endpoints;
    ExpectAnswer(clean, ENGINE_NO_CALL);
    const std::set<std::string> expectedCalls = {
        "CoCreateInstance",
        "IMMDeviceEnumerator::EnumAudioEndpoints",
        "IMMDeviceCollection::GetCount",
        "IMMDeviceCollection::Item",
        "IMMDevice::Activate",
        "IAudioSessionManager2::GetSessionEnumerator",
        "IAudioSessionEnumerator::GetCount",
        "IAudioSessionEnumerator::GetSession",
        "IAudioSessionControl::GetState",
        "IAudioSessionControl::QueryInterface",
        "IAudioSessionControl2::IsSystemSoundsSession",
        "IAudioSessionControl2::GetProcessId",
    };
    EXPECT_EQ(clean.CallsMade(), expectedCalls);
    for (const std::string &call : clean.CallsMade()) {
        SCOPED_TRACE(call + " fails");
        CFakeAudioEngine engine;
        engine.endpoints = endpoints;
        engine.failingCall = call;
        ExpectAnswer(engine, RECORD_DECIDES);
    }
}

// Wine's own engine cannot tell (no active capture endpoint without a sound server, as here; a
// stub session list with one): every end-to-end test of the daemon goes through the record.
TEST_F(CallCheck, WinesAudioEngineCannotTellSoTheRecordDecides_WinesOwnAnswer)
{
    IMMDeviceEnumerator *enumerator = nullptr;
    ASSERT_EQ(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                               __uuidof(IMMDeviceEnumerator),
                               reinterpret_cast<void **>(&enumerator)),
              S_OK);
    EXPECT_EQ(CaptureSessionsAnswer(enumerator, [](DWORD) { return true; }), SOURCE_CANNOT_TELL);
    enumerator->Release();
    Write({{L"microphone", true, OwnPath(), kNow - kMinute, 0, QWORDS}});
    EXPECT_TRUE(CCallOrPresentationCheck().IsCallOn());
}

// The sensor monitor's answer for the camera, or its record where the monitor cannot tell:
// each row is looked at with the camera's record in use and without, the microphone's engine
// saying "no call". call_program.exe is another process of this session; the test program is
// ours.
class SensorMonitorCall : public AudioEngineCall {
protected:
    void ExpectCameraAnswer(CFakeSensorMonitor &sensors, EngineSays says,
                            DWORD processOfAnotherSession = 0)
    {
        for (const bool recordInUse : {false, true}) {
            SCOPED_TRACE(recordInUse ? "its record in use" : "no record");
            ClearRecord();
            if (recordInUse)
                Write({{L"webcam", true, OwnPath(), kNow - kMinute, 0, QWORDS}});
            CFakeAudioEngine noCall;
            noCall.endpoints = {{}};
            CSeamedCheck check;
            check.engine = &noCall;
            check.sensors = &sensors;
            check.processOfAnotherSession = processOfAnotherSession;
            const bool expected = says == RECORD_DECIDES ? recordInUse : says == ENGINE_CALL;
            EXPECT_EQ(check.IsCallOn(), expected);
            EXPECT_EQ(sensors.LiveReferences(), 0) << "references left after the look";
            EXPECT_FALSE(sensors.ReleasedRunning()) << "the monitor released before Stop";
        }
    }
};

TEST_F(SensorMonitorCall, AStreamingProcessOfAnotherProgramIsACallAndAReportWithoutIsFinal)
{
    const FakeSensorProcess otherStreaming = {other, true}, otherIdle = {other, false};
    const struct Row {
        const char *name;
        std::vector<FakeSensorDevice> devices;
        EngineSays says;
        bool anotherSession = false;
        bool reports = true;
        DWORD reportAfterMs = 0;
        const char *failingCall = nullptr;
        HRESULT failure = E_FAIL;
        int failingCallSucceedsFirst = 0;
    } rows[] = {
        {"another process streaming on the only device", {{{otherStreaming}}}, ENGINE_CALL},
        {"another process streaming on the second device",
         {{{otherIdle}}, {{{own, true}, otherStreaming}}},
         ENGINE_CALL},
        {"our own process streaming", {{{{own, true}}}}, ENGINE_NO_CALL},
        {"another session's process streaming", {{{otherStreaming}}}, ENGINE_NO_CALL, true},
        {"another process not streaming", {{{otherIdle}}}, ENGINE_NO_CALL},
        {"a report of no device", {}, ENGINE_NO_CALL},
        {"no report at all", {{{otherStreaming}}}, RECORD_DECIDES, false, false},
        {"the report well past the wait", {{{otherStreaming}}}, RECORD_DECIDES, false, true, 1500},
        {"no monitor on this system",
         {{{otherStreaming}}},
         RECORD_DECIDES,
         false,
         true,
         0,
         "MFCreateSensorActivityMonitor",
         REGDB_E_CLASSNOTREG},
        {"the second device's processes unreadable, a call on the first",
         {{{otherStreaming}}, {{otherIdle}}},
         ENGINE_CALL,
         false,
         true,
         0,
         "IMFSensorActivityReport::GetProcessCount",
         E_FAIL,
         1},
        {"the second device's processes unreadable, none on the first",
         {{{otherIdle}}, {{otherStreaming}}},
         RECORD_DECIDES,
         false,
         true,
         0,
         "IMFSensorActivityReport::GetProcessCount",
         E_FAIL,
         1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CFakeSensorMonitor sensors;
        sensors.devices = row.devices;
        sensors.reports = row.reports;
        sensors.reportAfterMs = row.reportAfterMs;
        if (row.failingCall) {
            sensors.failingCall = row.failingCall;
            sensors.failure = row.failure;
            sensors.failingCallSucceedsFirst = row.failingCallSucceedsFirst;
        }
        ExpectCameraAnswer(sensors, row.says, row.anotherSession ? other : 0);
    }
}

TEST_F(SensorMonitorCall, AnyCallOfTheMonitorThatFailsLeavesTheCameraToItsRecord)
{
    // Every kind of process the look asks each question of, and none a call.
    const std::vector<FakeSensorDevice> devices = {{{{own, true}, {other, false}}}, {}};
    CFakeSensorMonitor clean;
    clean.devices = devices;
    ExpectCameraAnswer(clean, ENGINE_NO_CALL);
    const std::set<std::string> expectedCalls = {
        "MFCreateSensorActivityMonitor",
        "IMFSensorActivityMonitor::Start",
        "IMFSensorActivityMonitor::Stop",
        "IMFSensorActivitiesReport::GetCount",
        "IMFSensorActivitiesReport::GetActivityReport",
        "IMFSensorActivityReport::GetProcessCount",
        "IMFSensorActivityReport::GetProcessActivity",
        "IMFSensorProcessActivity::GetStreamingState",
        "IMFSensorProcessActivity::GetProcessId",
    };
    EXPECT_EQ(clean.CallsMade(), expectedCalls);
    for (const std::string &call : expectedCalls) {
        SCOPED_TRACE(call + " fails");
        CFakeSensorMonitor sensors;
        sensors.devices = devices;
        sensors.failingCall = call;
        // The report came whole before the monitor was stopped: its answer stands.
        ExpectCameraAnswer(sensors, call == "IMFSensorActivityMonitor::Stop" ? ENGINE_NO_CALL
                                                                             : RECORD_DECIDES);
    }
}

// The monitor's thread may be under way with a report while the look stops and releases the
// monitor: our callback lives until that thread lets go of it.
TEST_F(SensorMonitorCall, TheCallbackOutlivesAReportDeliveredAfterTheLook)
{
    CFakeSensorMonitor sensors;
    sensors.devices = {{{{other, true}}}};
    sensors.reportsAfterRelease = true;
    ExpectCameraAnswer(sensors, ENGINE_CALL);
    EXPECT_EQ(sensors.ReportLate(), 0) << "the late report's reference was not the last";
    EXPECT_EQ(sensors.LiveReferences(), 0);
}

// Wine has no sensor monitor (mfsensorgroup.dll is missing): the camera's record decides, as
// in the daemon's end-to-end tests.
TEST_F(CallCheck, WinesMissingSensorMonitorLeavesTheCameraToItsRecord_WinesOwnAnswer)
{
    {
        CSensorMonitorLibrary library;
        IMFSensorActivityMonitor *monitor = nullptr;
        EXPECT_TRUE(FAILED(library.CreateMonitor(nullptr, &monitor)));
        EXPECT_EQ(monitor, nullptr);
        EXPECT_EQ(GetModuleHandleW(L"mfplat.dll"), nullptr)
            << "the media platform loaded although the monitor is missing";
    }
    Write({{L"webcam", true, OwnPath(), kNow - kMinute, 0, QWORDS}});
    EXPECT_TRUE(CCallOrPresentationCheck().IsCallOn());
    ClearRecord();
    EXPECT_FALSE(CCallOrPresentationCheck().IsCallOn());
}

}  // namespace
