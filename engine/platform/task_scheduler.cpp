/*
 * Drives the Task Scheduler COM interfaces to open, create, delete and edit scheduled work items,
 * turning each failed HRESULT into a TaskSchedulerError that names the call and its code.
 * TTaskScheduler first makes sure the scheduler runs (the "Schedule" service on the NT family, the
 * mstask.exe agent otherwise). It then initialises COM on the thread, creates the ITaskScheduler
 * object and points it at a computer. TTaskItem wraps one ITask for its texts, flags, account and
 * saving, while TTriggers reads and writes that task's triggers as TTrigger records. Every item
 * name goes through WithItemName.
 */
#include "task_scheduler.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "locale_text.h"

namespace {

// A scheduler service of a Wine prefix that is still being made takes some seconds to start.
constexpr DWORD kServiceStartWaitMs = 30000;
// The state is polled every 50 ms, which makes up to 600 polls within the 30-second wait.
constexpr DWORD kServicePollMs = 50;

std::wstring Wide(const std::string& text) {
    // Converts through AnsiToUtf16 from the system code page; copying the char16_t units into a
    // wstring depends on wchar_t being 16 bits, as it is on Windows.
    const std::u16string units = AnsiToUtf16(text);
    return std::wstring(units.begin(), units.end());
}

std::string Narrow(const wchar_t* text) {
    // A null text, which a COM getter can leave behind, gives empty instead of constructing a view
    // from null.
    if (text == nullptr) return {};
    const std::wstring_view wide(text);
    return Utf16ToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()),
                                           wide.size()));
}

void Check(const char* call, HRESULT result) {
    // Only failure codes throw; S_FALSE and other success codes pass through.
    if (FAILED(result)) throw CallFailure(call, result);
}

std::string Formatted(const char* format, const std::string& argument) {
    char text[512];
    // snprintf always ends the text within the 512 bytes, so output longer than 511 characters is
    // cut.
    std::snprintf(text, sizeof text, format, argument.c_str());
    return text;
}

// A text property of the task, read with a CoTaskMem string.
template <typename Getter>
std::string ReadText(const char* call, Getter get) {
    LPWSTR raw = nullptr;
    const HRESULT result = get(&raw);
    // The raw pointer is wrapped before Check runs, so the text already has an owner when Check
    // throws.
    const TaskMemoryText text(raw);
    Check(call, result);
    return Narrow(text.get());
}

struct ServiceHandle {
    // unique_ptr calls this deleter only for a non-null handle.
    void operator()(SC_HANDLE handle) const { CloseServiceHandle(handle); }
};
using OwnedService = std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, ServiceHandle>;

bool ServiceRuns(SC_HANDLE service) {
    SERVICE_STATUS status{};
    // A failed status query counts as not running.
    return QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_RUNNING;
}

std::string Failed(const char* call) {
    // GetLastError is only meaningful right after the failing call, and each caller calls Failed
    // immediately after it.
    return std::string(call) + " error " + std::to_string(GetLastError());
}

// Empty when the service "Schedule" runs or was started, otherwise what failed.
std::string StartSchedulerService() {
    // SC_MANAGER_CONNECT is enough to open a service; the service itself is opened only with the
    // status and start rights used below.
    const OwnedService manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return Failed("OpenSCManagerA");
    const OwnedService service(
        OpenServiceA(manager.get(), "Schedule", SERVICE_QUERY_STATUS | SERVICE_START));
    if (!service) return Failed("OpenServiceA");
    if (ServiceRuns(service.get())) return {};
    // ERROR_SERVICE_ALREADY_RUNNING is accepted because the service can start between the check
    // above and this call.
    if (!StartServiceA(service.get(), 0, nullptr) &&
        GetLastError() != ERROR_SERVICE_ALREADY_RUNNING) {
        return Failed("StartServiceA");
    }
    // StartServiceA can return while the service is still starting, so the loop waits for
    // SERVICE_RUNNING; after 30 seconds the last state is reported as a number.
    for (DWORD waited = 0; waited < kServiceStartWaitMs; waited += kServicePollMs) {
        if (ServiceRuns(service.get())) return {};
        Sleep(kServicePollMs);
    }
    SERVICE_STATUS status{};
    QueryServiceStatus(service.get(), &status);
    return "the service stays in state " + std::to_string(status.dwCurrentState);
}

// The 9x family's scheduler agent: its window, or mstask.exe started. Empty when it runs,
// otherwise what failed.
std::string StartSchedulerAgent() {
    // A window with this class and title means the agent already runs; otherwise mstask.exe is
    // looked for on the usual search path.
    if (FindWindowA("SAGEWINDOWCLASS", "SYSTEM AGENT COM WINDOW") != nullptr) return {};
    char path[MAX_PATH + 1] = {};
    const DWORD length = SearchPathA(nullptr, "mstask.exe", nullptr, MAX_PATH, path, nullptr);
    // A length above MAX_PATH is the size SearchPathA would need, so it counts as not found.
    if (length == 0 || length > MAX_PATH) return "mstask.exe not found";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(path, nullptr, nullptr, nullptr, FALSE,
                        CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                        &process)) {
        return Failed("CreateProcessA");
    }
    // Nothing waits for the agent, so both handles are closed at once; the process keeps running.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {};
}

// The work item's file name as this scheduler takes it: with ".job", or, where the scheduler
// adds ".job" itself and refuses a name with a dot (Wine), without it.
template <typename Call>
HRESULT WithItemName(const std::string& name, Call call) {
    // A refused name throws before any scheduler call. Only E_INVALIDARG leads to a second try
    // with the last four characters cut: for "Backup" the first call gets "Backup.job" and the
    // second gets "Backup". Any other result of the first call is returned as it is.
    if (const std::optional<std::string> refusal = TaskNameRefusal(name)) {
        throw TaskSchedulerError("refused: " + *refusal);
    }
    const std::string file = TaskFileName(name);
    const HRESULT result = call(Wide(file));
    if (result != E_INVALIDARG) return result;
    return call(Wide(file.substr(0, file.size() - 4)));
}

bool IsMissingItem(HRESULT result) {
    // A missing file, a missing path and SCHED_E_TASK_NOT_READY all count as a missing item, for
    // which Open returns null and Delete returns false instead of throwing.
    return result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
           result == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) || result == SCHED_E_TASK_NOT_READY;
}

// These checks let TTrigger::Plan cast TriggerPlan's type and day values straight into
// TASK_TRIGGER fields.
static_assert(static_cast<int>(TriggerType::kOnce) == TASK_TIME_TRIGGER_ONCE);
static_assert(static_cast<int>(TriggerType::kDaily) == TASK_TIME_TRIGGER_DAILY);
static_assert(static_cast<int>(TriggerType::kWeekly) == TASK_TIME_TRIGGER_WEEKLY);
static_assert(static_cast<int>(TriggerType::kAtSystemStart) == TASK_EVENT_TRIGGER_AT_SYSTEMSTART);
static_assert(static_cast<int>(TriggerType::kAtLogon) == TASK_EVENT_TRIGGER_AT_LOGON);
static_assert(kTaskSunday == TASK_SUNDAY && kTaskSaturday == TASK_SATURDAY);

}  // namespace

TaskSchedulerError CallFailure(const char* call, HRESULT result) {
    char text[160];
    // The code is printed as eight hex digits, so a result of 0x80070002 gives "ITask::SetFlags
    // failed (0x80070002)".
    std::snprintf(text, sizeof text, "%s failed (0x%08lX)", call,
                  static_cast<unsigned long>(result));
    return TaskSchedulerError(text);
}

void EnsureSchedulerRuns(bool nt_family) {
    // The family picks the service or the agent; any failure text is put inside the thrown
    // message.
    const std::string failure = nt_family ? StartSchedulerService() : StartSchedulerAgent();
    if (!failure.empty()) {
        throw TaskSchedulerError("Task Scheduler service is not running. (" + failure + ")");
    }
}

// ---- TTrigger ----------------------------------------------------------------------------------

TTrigger::TTrigger() : record{} {
    // record{} zeroes every field, and cbTriggerSize carries the record's size, which ITaskTrigger
    // checks.
    record.cbTriggerSize = sizeof(TASK_TRIGGER);
}

void TTrigger::Plan(const TriggerPlan& plan, const SYSTEMTIME& today) {
    // Only the union member that matches the type is written, so once, start-up and logon triggers
    // keep whatever Type held before. The begin date is always today's date.
    record.TriggerType = static_cast<TASK_TRIGGER_TYPE>(plan.type);
    record.wStartHour = static_cast<WORD>(plan.start.hour);
    record.wStartMinute = static_cast<WORD>(plan.start.minute);
    if (plan.type == TriggerType::kDaily) record.Type.Daily.DaysInterval = plan.days_interval;
    if (plan.type == TriggerType::kWeekly) {
        record.Type.Weekly.WeeksInterval = plan.weeks_interval;
        record.Type.Weekly.rgfDaysOfTheWeek = plan.days_of_the_week;
    }
    record.wBeginYear = today.wYear;
    record.wBeginMonth = today.wMonth;
    record.wBeginDay = today.wDay;
}

// ---- TTriggers ---------------------------------------------------------------------------------

int TTriggers::Count() const {
    WORD count = 0;
    // Count asks the ITask on each call, so it reflects triggers that were added or deleted
    // through this object.
    Check("ITask::GetTriggerCount", task_.GetTriggerCount(&count));
    return count;
}

TTrigger TTriggers::Read(int index) const {
    // An index outside 0 to Count() - 1 throws before GetTrigger is called. The record is copied
    // into a new TTrigger, which stays valid after the ITaskTrigger is released.
    if (index < 0 || index >= Count()) {
        char text[64];
        std::snprintf(text, sizeof text, "Trigger index out of bounds (%d)", index);
        throw TaskSchedulerError(text);
    }
    ITaskTrigger* raw = nullptr;
    Check("ITask::GetTrigger", task_.GetTrigger(static_cast<WORD>(index), &raw));
    const ComOwner<ITaskTrigger> trigger(raw);
    TTrigger read;
    Check("ITaskTrigger::GetTrigger", trigger->GetTrigger(&read.record));
    return read;
}

void TTriggers::DeleteAll() {
    // Deleting from the last index down keeps each index still to be deleted in range while the
    // count shrinks.
    for (int index = Count() - 1; index >= 0; --index) {
        Check("ITask::DeleteTrigger", task_.DeleteTrigger(static_cast<WORD>(index)));
    }
}

int TTriggers::Add(const TTrigger& trigger) {
    WORD index = 0;
    ITaskTrigger* raw = nullptr;
    Check("ITask::CreateTrigger", task_.CreateTrigger(&index, &raw));
    const ComOwner<ITaskTrigger> created(raw);
    // SetTrigger takes a non-const pointer, so a copy is passed and the caller's trigger stays
    // unchanged; the index returned is the one CreateTrigger assigned.
    TTrigger written = trigger;
    Check("ITaskTrigger::SetTrigger", created->SetTrigger(&written.record));
    return index;
}

void TTriggers::Write(int index, const TTrigger& trigger) {
    ITaskTrigger* raw = nullptr;
    // Overwrites the trigger at `index` with a copy of the given record; a failing GetTrigger
    // throws through Check.
    Check("ITask::GetTrigger", task_.GetTrigger(static_cast<WORD>(index), &raw));
    const ComOwner<ITaskTrigger> existing(raw);
    TTrigger written = trigger;
    Check("ITaskTrigger::SetTrigger", existing->SetTrigger(&written.record));
}

// ---- TTaskItem ---------------------------------------------------------------------------------

TTaskItem::TTaskItem(ComOwner<ITask> task, std::string name)
    : task_(std::move(task)), name_(std::move(name)) {
    // A null task throws here, so every member below uses task_ without a check.
    if (!task_) throw TaskSchedulerError(Formatted("Task \"%s\" is not activated.", name_));
}

std::string TTaskItem::ApplicationName() const {
    return ReadText("ITask::GetApplicationName",
                    [&](LPWSTR* text) { return task_->GetApplicationName(text); });
}

void TTaskItem::SetApplicationName(const std::string& path) {
    Check("ITask::SetApplicationName", task_->SetApplicationName(Wide(path).c_str()));
}

std::string TTaskItem::Parameters() const {
    return ReadText("ITask::GetParameters",
                    [&](LPWSTR* text) { return task_->GetParameters(text); });
}

void TTaskItem::SetParameters(const std::string& parameters) {
    Check("ITask::SetParameters", task_->SetParameters(Wide(parameters).c_str()));
}

std::string TTaskItem::WorkingDirectory() const {
    return ReadText("ITask::GetWorkingDirectory",
                    [&](LPWSTR* text) { return task_->GetWorkingDirectory(text); });
}

void TTaskItem::SetWorkingDirectory(const std::string& folder) {
    Check("ITask::SetWorkingDirectory", task_->SetWorkingDirectory(Wide(folder).c_str()));
}

TaskFlagSet TTaskItem::Flags() const {
    DWORD flags = 0;
    Check("ITask::GetFlags", task_->GetFlags(&flags));
    return TaskFlagMembers(flags);
}

void TTaskItem::SetFlags(const TaskFlagSet& members) {
    Check("ITask::SetFlags", task_->SetFlags(TaskFlagWord(members)));
}

void TTaskItem::SetAccountInformation(const std::string& user, const std::string& password) {
    const std::wstring wide_user = Wide(user);
    const std::wstring wide_password = Wide(password);
    // An empty password is passed as null rather than as an empty text.
    Check("ITask::SetAccountInformation",
          task_->SetAccountInformation(wide_user.c_str(),
                                       password.empty() ? nullptr : wide_password.c_str()));
}

void TTaskItem::Save() {
    IPersistFile* raw = nullptr;
    Check("ITask::QueryInterface(IPersistFile)",
          task_->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&raw)));
    const ComOwner<IPersistFile> file(raw);
    // With a null file name, IPersistFile::Save writes to the item's own file; changes made
    // through the setters are written to the file only by this call.
    Check("IPersistFile::Save", file->Save(nullptr, TRUE));
}

// ---- TTaskScheduler ----------------------------------------------------------------------------

TTaskScheduler::TTaskScheduler(const std::string& computer, bool nt_family) {
    // The scheduler is started before COM is touched, so a failure throws with nothing to undo.
    // Only a successful CoInitializeEx (S_OK or S_FALSE) is balanced by CoUninitialize, both here
    // on failure and in the destructor.
    EnsureSchedulerRuns(nt_family);
    const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    com_initialised_ = SUCCEEDED(initialised);
    ITaskScheduler* raw = nullptr;
    const HRESULT created = CoCreateInstance(CLSID_CTaskScheduler, nullptr, CLSCTX_INPROC_SERVER,
                                             IID_ITaskScheduler, reinterpret_cast<void**>(&raw));
    if (FAILED(created)) {
        if (com_initialised_) CoUninitialize();
        throw CallFailure("CoCreateInstance(CLSID_CTaskScheduler)", created);
    }
    scheduler_.reset(raw);
    // A constructor that throws never reaches its destructor, so the scheduler is released and COM
    // uninitialised here before the exception goes on.
    try {
        SetTarget(computer);
    } catch (...) {
        scheduler_.reset();
        if (com_initialised_) CoUninitialize();
        throw;
    }
}

TTaskScheduler::~TTaskScheduler() {
    // The scheduler object is released before CoUninitialize so that it does not outlive COM on
    // this thread.
    scheduler_.reset();
    if (com_initialised_) CoUninitialize();
}

void TTaskScheduler::SetTarget(const std::string& computer) {
    const std::wstring wide = Wide(computer);
    Check("ITaskScheduler::SetTargetComputer",
          scheduler_->SetTargetComputer(computer.empty() ? nullptr : wide.c_str()));
    const std::string target = TargetComputer();
    if (target.rfind("\\\\", 0) == 0) return;
    const std::wstring prefixed = Wide("\\\\" + target);
    Check("ITaskScheduler::SetTargetComputer", scheduler_->SetTargetComputer(prefixed.c_str()));
}

std::string TTaskScheduler::TargetComputer() const {
    return ReadText("ITaskScheduler::GetTargetComputer",
                    [&](LPWSTR* text) { return scheduler_->GetTargetComputer(text); });
}

std::unique_ptr<TTaskItem> TTaskScheduler::Open(const std::string& name) {
    ITask* raw = nullptr;
    const HRESULT result = WithItemName(name, [&](const std::wstring& item) {
        return scheduler_->Activate(item.c_str(), IID_ITask, reinterpret_cast<IUnknown**>(&raw));
    });
    // raw is wrapped before the result is checked, so a task handed back with a failure code is
    // still released.
    ComOwner<ITask> task(raw);
    if (IsMissingItem(result)) return nullptr;
    Check("ITaskScheduler::Activate", result);
    return std::make_unique<TTaskItem>(std::move(task), name);
}

std::unique_ptr<TTaskItem> TTaskScheduler::Create(const std::string& name) {
    // Asked first: not every scheduler refuses to make an item over an existing one.
    if (Open(name)) {
        throw TaskSchedulerError(Formatted("Task with the name \"%s\" already exists.", name));
    }
    ITask* raw = nullptr;
    const HRESULT result = WithItemName(name, [&](const std::wstring& item) {
        return scheduler_->NewWorkItem(item.c_str(), CLSID_CTask, IID_ITask,
                                       reinterpret_cast<IUnknown**>(&raw));
    });
    ComOwner<ITask> task(raw);
    // Both codes for an existing file give the same message as the check above. A new item gets
    // NewWorkItemFlags; nothing reaches disk until Save.
    if (result == HRESULT_FROM_WIN32(ERROR_FILE_EXISTS) ||
        result == HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS)) {
        throw TaskSchedulerError(Formatted("Task with the name \"%s\" already exists.", name));
    }
    Check("ITaskScheduler::NewWorkItem", result);
    auto item = std::make_unique<TTaskItem>(std::move(task), name);
    item->SetFlags(NewWorkItemFlags());
    return item;
}

bool TTaskScheduler::Delete(const std::string& name) {
    // Returns true when the item was removed and false when it was missing; a refused name or any
    // other failure throws.
    const HRESULT result = WithItemName(
        name, [&](const std::wstring& item) { return scheduler_->Delete(item.c_str()); });
    if (IsMissingItem(result)) return false;
    Check("ITaskScheduler::Delete", result);
    return true;
}
