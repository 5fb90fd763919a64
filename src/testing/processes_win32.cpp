// Programs on Windows: started by CreateProcessW with a command line quoted
// as CommandLineToArgvW reads it, in a job object that ends whatever the
// program leaves running, and with a console of its own that shows no
// window, so that Ctrl+C can be sent to it alone. Standard output and error
// come through named pipes read with overlapped reads, so that one wait
// covers both streams, the program's end and its time limit.

#include <windows.h>

#include <atomic>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32_text.h"
#include "testing/processes.h"

namespace linkloom::testing {
namespace {

// What a program stopped here exits with; never reported (ProgramResult).
constexpr UINT kStoppedCode = 1;

// `argument` as a command line writes it for CommandLineToArgvW (and the C
// runtime) to read back: quoted when it is empty or holds a blank or a
// quote; inside quotes, backslashes are doubled only where a quote follows
// them, a quote of the argument's own gets one more, and so does the
// closing quote's run.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L'"';
}

std::wstring CommandLine(const std::vector<std::string>& command) {
  std::wstring line;
  for (const std::string& argument : command) {
    if (!line.empty()) line += L' ';
    line += Quoted(Utf8ToWide(argument));
  }
  return line;
}

// Windows' variable names are the same whatever their case.
struct NameOrder {
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_LESS_THAN;
  }
};

// This process's environment with `changes` made to it, as an environment
// block: "NAME=value" texts each ended by a null, and a null at the end.
std::wstring EnvironmentBlock(const EnvironmentChanges& changes) {
  std::map<std::wstring, std::wstring, NameOrder> variables;
  wchar_t* const strings = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; entry != nullptr && *entry != L'\0';
       entry += std::wcslen(entry) + 1) {
    const std::wstring text = entry;
    const std::size_t equals = text.find(L'=', 1);  // the names of drives' folders start with '='
    variables[text.substr(0, equals)] =
        equals == std::wstring::npos ? L"" : text.substr(equals + 1);
  }
  if (strings != nullptr) ::FreeEnvironmentStringsW(strings);
  for (const auto& [name, value] : changes) {
    if (value) {
      variables[Utf8ToWide(name)] = Utf8ToWide(*value);
    } else {
      variables.erase(Utf8ToWide(name));
    }
  }
  std::wstring block;
  for (const auto& [name, value] : variables) block += name + L'=' + value + L'\0';
  if (block.empty()) block += L'\0';
  return block + L'\0';
}

SECURITY_ATTRIBUTES Inheritable() { return {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE}; }

// What the program reads: nothing, or a file that holds `input` and goes
// once the last handle on it does.
HANDLE InputFile(const std::string& input) {
  SECURITY_ATTRIBUTES inherit = Inheritable();
  if (input.empty()) {
    return ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                         OPEN_EXISTING, 0, nullptr);
  }
  wchar_t folder[MAX_PATH + 1], path[MAX_PATH + 1];
  if (::GetTempPathW(MAX_PATH + 1, folder) == 0 ||
      ::GetTempFileNameW(folder, L"lli", 0, path) == 0) {
    return INVALID_HANDLE_VALUE;
  }
  Handle file(::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                            nullptr));
  DWORD written = 0;
  LARGE_INTEGER start{};
  if (!file.valid() ||
      !::WriteFile(file.get(), input.data(), static_cast<DWORD>(input.size()), &written, nullptr) ||
      written != input.size() || !::SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN)) {
    return INVALID_HANDLE_VALUE;
  }
  return file.release();
}

// A pipe whose reading end, ours, takes overlapped reads (which anonymous
// pipes do not), and whose writing end the program inherits.
bool OpenPipe(Handle* reading, Handle* writing) {
  static std::atomic<unsigned> count{0};
  const std::wstring name = L"\\\\.\\pipe\\linkloom-test-" +
                            std::to_wstring(::GetCurrentProcessId()) + L"-" +
                            std::to_wstring(count++);
  reading->reset(::CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 0, 65536, 0, nullptr));
  if (!reading->valid()) return false;
  SECURITY_ATTRIBUTES inherit = Inheritable();
  writing->reset(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  return writing->valid();
}

// The output of one pipe, gathered by overlapped reads.
class PipeReader {
 public:
  PipeReader(HANDLE pipe, std::string* sink) : pipe_(pipe), sink_(sink) {
    overlapped_.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    open_ = pipe_ != nullptr && overlapped_.hEvent != nullptr;
    Read();
  }
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;
  ~PipeReader() {
    Cancel();
    if (overlapped_.hEvent != nullptr) ::CloseHandle(overlapped_.hEvent);
  }

  // The event that is set when a read is done; null once the pipe is at its end.
  HANDLE ready() const { return pending_ ? overlapped_.hEvent : nullptr; }

  // Takes what the read brought once ready() is set, and starts the next.
  void Collect() {
    DWORD got = 0;
    if (::GetOverlappedResult(pipe_, &overlapped_, &got, FALSE)) {
      pending_ = false;
      sink_->append(buffer_, got);
      Read();
    } else if (::GetLastError() != ERROR_IO_INCOMPLETE) {
      pending_ = open_ = false;  // at its end
    }
  }

  // Takes what the pipe holds now, without waiting for its end: what the
  // program wrote before it ended is there, but a handle on the pipe that
  // something else was given may keep it from ever ending.
  void Drain() {
    if (pending_) {
      DWORD got = 0;
      if (::GetOverlappedResult(pipe_, &overlapped_, &got, FALSE)) {
        pending_ = false;
      } else {
        got = Cancel();
      }
      sink_->append(buffer_, got);
    }
    for (DWORD available = 0; open_ &&
                              ::PeekNamedPipe(pipe_, nullptr, 0, nullptr, &available, nullptr) &&
                              available > 0;) {
      DWORD got = 0;
      const bool read = (::ReadFile(pipe_, buffer_, sizeof buffer_, nullptr, &overlapped_) ||
                         ::GetLastError() == ERROR_IO_PENDING) &&
                        ::GetOverlappedResult(pipe_, &overlapped_, &got, TRUE);
      if (!read) return;
      sink_->append(buffer_, got);
    }
  }

 private:
  // Starts a read, taking those that are done at once.
  void Read() {
    while (open_ && !pending_) {
      if (::ReadFile(pipe_, buffer_, sizeof buffer_, nullptr, &overlapped_)) {
        DWORD got = 0;
        ::GetOverlappedResult(pipe_, &overlapped_, &got, FALSE);
        sink_->append(buffer_, got);
      } else if (::GetLastError() == ERROR_IO_PENDING) {
        pending_ = true;
      } else {
        open_ = false;  // ERROR_BROKEN_PIPE: at its end
      }
    }
  }

  // Ends a pending read, and gives what it brought should it have been done
  // before the cancel could stop it.
  DWORD Cancel() {
    if (!pending_) return 0;
    pending_ = false;
    ::CancelIoEx(pipe_, &overlapped_);
    DWORD got = 0;
    return ::GetOverlappedResult(pipe_, &overlapped_, &got, TRUE) ? got : 0;
  }

  HANDLE pipe_;
  std::string* sink_;
  OVERLAPPED overlapped_{};
  char buffer_[65536];
  bool open_ = false;
  bool pending_ = false;
};

// Ctrl+C events this process sent to a program's console, which reach this
// process too while it is attached there: it takes that many as handled.
std::atomic<int> g_own_interrupts{0};

BOOL WINAPI TakeOwnInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;
  for (int expected = g_own_interrupts.load(); expected > 0;) {
    if (g_own_interrupts.compare_exchange_weak(expected, expected - 1)) return TRUE;
  }
  return FALSE;
}

// Held while handles are made inheritable and a program started, so that
// one program does not inherit the handles meant for another.
std::mutex g_start_mutex;

}  // namespace

RunningProgram::RunningProgram(const ProgramRun& run)
    : deadline_(std::chrono::steady_clock::now() + run.time_limit), time_limit_(run.time_limit) {
  if (run.command.empty()) {
    start_failure_ = "no program to run";
    return;
  }
  const std::string& program = run.command[0];
  if (!run.folder.empty()) {
    const DWORD attributes = ::GetFileAttributesW(Utf8ToWide(run.folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      const Status why = attributes == INVALID_FILE_ATTRIBUTES ? LastWindowsError()
                                                               : WindowsError(ERROR_DIRECTORY);
      start_failure_ = program + ": cannot enter its folder: " + why.reason();
      return;
    }
  }
  std::wstring command_line = CommandLine(run.command);
  std::wstring environment = EnvironmentBlock(run.environment);
  const std::lock_guard lock(g_start_mutex);
  Handle input(InputFile(run.input)), out_read, out_write, err_read, err_write;
  bool streams_made = input.valid();
  if (run.output_file.empty()) {
    streams_made =
        streams_made && OpenPipe(&out_read, &out_write) && OpenPipe(&err_read, &err_write);
  } else {
    SECURITY_ATTRIBUTES inherit = Inheritable();
    out_write.reset(::CreateFileW(Utf8ToWide(run.output_file).c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    streams_made = streams_made && out_write.valid();
  }
  if (!streams_made) {
    start_failure_ = "cannot make its standard streams: " + LastWindowsError().reason();
    return;
  }
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input.get();
  startup.StartupInfo.hStdOutput = out_write.get();
  startup.StartupInfo.hStdError = err_write.valid() ? err_write.get() : out_write.get();
  // The program inherits its three streams and nothing else, where the
  // system lets a list say so.
  HANDLE inherited[3] = {input.get(), out_write.get(), err_write.get()};
  const DWORD inherited_count = err_write.valid() ? 3 : 2;
  SIZE_T list_size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::vector<char> list(list_size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
  const bool listed =
      list_size > 0 && ::InitializeProcThreadAttributeList(attributes, 1, 0, &list_size) &&
      ::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                  inherited_count * sizeof(HANDLE), nullptr, nullptr);
  if (listed) startup.lpAttributeList = attributes;

  job_ = ::CreateJobObjectW(nullptr, nullptr);
  if (job_ != nullptr) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ::SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
  PROCESS_INFORMATION started{};
  const DWORD flags = CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED | CREATE_NO_WINDOW |
                      (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
  const std::wstring folder = Utf8ToWide(run.folder);
  const bool created =
      ::CreateProcessW(Utf8ToWide(program).c_str(), command_line.data(), nullptr, nullptr, TRUE,
                       flags, environment.data(), run.folder.empty() ? nullptr : folder.c_str(),
                       &startup.StartupInfo, &started);
  const Status why = created ? Status() : LastWindowsError();
  if (listed) ::DeleteProcThreadAttributeList(attributes);
  if (!created) {
    start_failure_ = program + ": cannot run it: " + why.reason();
    return;
  }
  // Without a job (a system that refuses one within another), only the
  // program itself is stopped.
  if (job_ != nullptr && !::AssignProcessToJobObject(job_, started.hProcess)) {
    ::CloseHandle(job_);
    job_ = nullptr;
  }
  ::ResumeThread(started.hThread);
  ::CloseHandle(started.hThread);
  process_ = started.hProcess;
  pid_ = started.dwProcessId;
  out_ = out_read.release();
  err_ = err_read.release();
}

RunningProgram::~RunningProgram() { Stop(); }

bool RunningProgram::Ended() const {
  return !start_failure_.empty() || process_ == nullptr ||
         ::WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
}

bool RunningProgram::Interrupt() {
  if (Ended()) return false;
  // Attaching to a console is the process's, not the thread's.
  static std::mutex console_mutex;
  const std::lock_guard lock(console_mutex);
  static const bool handled = ::SetConsoleCtrlHandler(TakeOwnInterrupt, TRUE) != 0;
  if (!handled) return false;
  DWORD ids[1];
  const bool had_console = ::GetConsoleProcessList(ids, 1) > 0;
  ::FreeConsole();
  bool sent = false;
  if (::AttachConsole(pid_)) {
    ++g_own_interrupts;
    sent = ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
    if (!sent) --g_own_interrupts;
    ::FreeConsole();
  }
  if (had_console) ::AttachConsole(ATTACH_PARENT_PROCESS);
  return sent;
}

void RunningProgram::EndGroup() {
  if (job_ != nullptr) ::TerminateJobObject(job_, kStoppedCode);
  ::TerminateProcess(process_, kStoppedCode);  // should it be in no job
}

void RunningProgram::Reap(ProgramResult* result) {
  ::WaitForSingleObject(process_, INFINITE);
  DWORD code = 0;
  const bool exited = ::GetExitCodeProcess(process_, &code);
  for (void** handle : {&process_, &job_, &out_, &err_}) {
    if (*handle != nullptr) ::CloseHandle(*handle);
    *handle = nullptr;
  }
  pid_ = 0;
  if (!result->ending.empty()) return;
  if (exited) {
    result->exit_code = static_cast<int>(code);
  } else {
    result->ending = "GetExitCodeProcess: " + LastWindowsError().reason();
  }
}

ProgramResult RunningProgram::Finish() {
  ProgramResult result;
  if (!start_failure_.empty()) {
    result.ending = start_failure_;
    Stop();
    return result;
  }
  if (process_ == nullptr) return result;
  {
    PipeReader readers[2] = {{out_, &result.out}, {err_, &result.err}};
    for (bool ended = false; !ended;) {
      HANDLE waits[3] = {process_};
      PipeReader* waiting[3] = {nullptr};
      DWORD count = 1;
      for (PipeReader& reader : readers) {
        if (reader.ready() == nullptr) continue;
        waiting[count] = &reader;
        waits[count++] = reader.ready();
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline_ - std::chrono::steady_clock::now());
      const DWORD waited = ::WaitForMultipleObjects(
          count, waits, FALSE, left.count() > 0 ? static_cast<DWORD>(left.count()) + 1 : 0);
      if (waited == WAIT_TIMEOUT || waited == WAIT_FAILED) {
        result.ending =
            waited == WAIT_TIMEOUT
                ? "killed after its time limit of " + std::to_string(time_limit_.count()) + " ms"
                : "WaitForMultipleObjects: " + LastWindowsError().reason();
        ended = true;
      } else if (waited == WAIT_OBJECT_0) {
        ended = true;
      } else if (waited > WAIT_OBJECT_0 && waited < WAIT_OBJECT_0 + count) {
        waiting[waited - WAIT_OBJECT_0]->Collect();
      }
      // Once the program has ended, what it left running is ended too, and
      // the pipes are drained without waiting for their ends.
      if (ended) {
        EndGroup();
        for (PipeReader& reader : readers) reader.Drain();
      }
    }
  }
  Reap(&result);
  return result;
}

void RunningProgram::Stop() {
  if (process_ != nullptr) {
    EndGroup();
    ProgramResult ignored;
    ignored.ending = "stopped";
    Reap(&ignored);
  }
  for (void** handle : {&job_, &out_, &err_}) {
    if (*handle != nullptr) ::CloseHandle(*handle);
    *handle = nullptr;
  }
}

}  // namespace linkloom::testing
