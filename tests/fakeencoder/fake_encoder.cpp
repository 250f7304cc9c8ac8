// A stand-in for the encoder, for tests. Its command line is whatever the code
// under test builds, so its behaviour is chosen through the environment:
//
//   FAKE_ARGS_FILE   when set, one record per run is appended to this file:
//                      "RUN" NUL cwd NUL nice NUL policy NUL argc NUL
//                      arg1 NUL ... argN NUL "\n"
//                    (policy is "other", "idle", "batch", "fifo" or "rr";
//                    tests/support/fakeencoderruns.h reads it back)
//   FAKE_SCRIPT      the script to play (text), or
//   FAKE_SCRIPT_FILE a file holding the script
//   FAKE_EXIT_CODE   exit code at the end of the script (default 0)
//
// A script has one command per line; blank lines and lines starting with #
// are skipped. TEXT runs to the end of the line and understands the escapes
// \n \r \t \b \a \0 \\ and \xHH; nothing is added to it (no line feed).
//
//   out TEXT        write TEXT to standard output
//   err TEXT        write TEXT to standard error
//   repeat N TEXT   write TEXT N times to standard output
//   sleep MS        pause for MS milliseconds
//   copy SRC        copy file SRC to the last argument (the output or picture)
//   copyinput       copy the input (the argument after -i) to the last argument
//   write TEXT      make the last argument a file holding TEXT
//   touch PATH      create (or empty) the file PATH
//   exit N          end at once with exit code N
//   crash           die from a segmentation fault signal
//   only TEXT       run the following commands only when some argument
//                   contains TEXT; "only" alone lifts the condition
//
// A read-back of a finished output (arguments "-f null" and the output "-", as the
// engine's output check runs it) is not a conversion: it plays
//
//   FAKE_READBACK_SCRIPT     its own script, in the language above, or without it
//                            the report of a healthy output: 10 s, 250 packets
//   FAKE_READBACK_SECONDS    the healthy output's duration instead of 10 s, for
//                            sources that last otherwise
//   FAKE_READBACK_ARGS_FILE  where it records itself, as FAKE_ARGS_FILE does for
//                            conversions (which never holds read-backs)
//
// and ends with exit code 0 unless its script says otherwise.
//
// A question for the list of encoders (arguments "-hide_banner -encoders", as the
// program asks before it offers the profiles) is no conversion either: it is never
// recorded, and prints the encoders named (space-separated) in
//
//   FAKE_ENCODERS            as the real encoder lists them, or without it nothing,
//                            which leaves the list unknown
//
// Like the real encoder, it ignores SIGPIPE: a closed pipe does not end it.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <chrono>
#include <unistd.h>
#include <vector>

namespace {

void writeAll(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string unescape(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        switch (c) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'a': out += '\a'; break;
        case '0': out += '\0'; break;
        case '\\': out += '\\'; break;
        case 'x':
            if (i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
                out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
                i += 2;
                break;
            }
            [[fallthrough]];
        default:
            out += '\\';
            out += c;
        }
    }
    return out;
}

std::string policyName()
{
    switch (sched_getscheduler(0)) {
#ifdef SCHED_IDLE
    case SCHED_IDLE: return "idle";
#endif
#ifdef SCHED_BATCH
    case SCHED_BATCH: return "batch";
#endif
    case SCHED_FIFO: return "fifo";
    case SCHED_RR: return "rr";
    default: return "other";
    }
}

void recordRun(const char *path, int argc, char **argv)
{
    std::string record("RUN");
    record += '\0';
    char cwd[4096];
    record += getcwd(cwd, sizeof cwd) ? cwd : "";
    record += '\0';
    errno = 0;
    record += std::to_string(getpriority(PRIO_PROCESS, 0));
    record += '\0';
    record += policyName();
    record += '\0';
    record += std::to_string(argc - 1);
    record += '\0';
    for (int i = 1; i < argc; ++i) {
        record += argv[i];
        record += '\0';
    }
    record += '\n';
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0)
        return;
    // One write per record, so that runs side by side do not interleave.
    writeAll(fd, record);
    ::close(fd);
}

void writeFile(const std::string &path, const std::string &content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
}

std::string readFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// What the real encoder prints with "-v level+verbose" when it reads back an
// output of that many seconds holding 250 packets.
std::string healthyReadBack(long seconds)
{
    char duration[32];
    std::snprintf(duration, sizeof duration, "%02ld:%02ld:%02ld.00", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return std::string("err [info] Input #0, matroska,webm, from 'output':\\n\n") + "err [info]   Duration: "
           + duration + ", start: 0.000000, bitrate: 100 kb/s\\n\n"
           + "err [info] frame=  250 fps=0.0 q=-1.0 Lsize=N/A time=" + duration
           + " bitrate=N/A speed=1e+03x    \\n\n" + "err [verbose] Output file #0 (pipe:):\\n\n"
           + "err [verbose]   Total: 250 packets (125000 bytes) muxed\\n\n";
}

bool isReadBack(int argc, char **argv)
{
    if (argc < 3 || std::string(argv[argc - 1]) != "-")
        return false;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "-f" && std::string(argv[i + 1]) == "null")
            return true;
    }
    return false;
}

std::string loadScript(bool readBack)
{
    if (readBack) {
        if (const char *text = std::getenv("FAKE_READBACK_SCRIPT"))
            return text;
        const char *seconds = std::getenv("FAKE_READBACK_SECONDS");
        return healthyReadBack(seconds ? std::strtol(seconds, nullptr, 10) : 10);
    }
    if (const char *text = std::getenv("FAKE_SCRIPT"))
        return text;
    if (const char *file = std::getenv("FAKE_SCRIPT_FILE"))
        return readFile(file);
    return {};
}

[[noreturn]] void crash()
{
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
    std::abort();
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);

    if (argc == 3 && std::string(argv[1]) == "-hide_banner" && std::string(argv[2]) == "-encoders") {
        if (const char *names = std::getenv("FAKE_ENCODERS")) {
            std::string listing = "Encoders:\n V..... = Video\n A..... = Audio\n ------\n";
            std::istringstream words(names);
            for (std::string name; words >> name;)
                listing += " V..... " + name + "    the encoder " + name + "\n";
            writeAll(STDOUT_FILENO, listing);
        }
        return 0;
    }

    const bool readBack = isReadBack(argc, argv);
    if (const char *argsFile = std::getenv(readBack ? "FAKE_READBACK_ARGS_FILE" : "FAKE_ARGS_FILE"))
        recordRun(argsFile, argc, argv);

    const std::string lastArgument = argc > 1 ? argv[argc - 1] : "";
    std::string input;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "-i")
            input = argv[i + 1];
    }
    const auto argumentContains = [&](const std::string &text) {
        for (int i = 1; i < argc; ++i) {
            if (std::string(argv[i]).find(text) != std::string::npos)
                return true;
        }
        return false;
    };

    std::istringstream script(loadScript(readBack));
    std::string line;
    bool active = true;
    while (std::getline(script, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);

        if (command == "only") {
            active = rest.empty() || argumentContains(unescape(rest));
            continue;
        }
        if (!active)
            continue;

        if (command == "out") {
            writeAll(STDOUT_FILENO, unescape(rest));
        } else if (command == "err") {
            writeAll(STDERR_FILENO, unescape(rest));
        } else if (command == "repeat") {
            const size_t gap = rest.find(' ');
            const long count = std::strtol(rest.c_str(), nullptr, 10);
            const std::string text = gap == std::string::npos ? "" : unescape(rest.substr(gap + 1));
            for (long i = 0; i < count; ++i)
                writeAll(STDOUT_FILENO, text);
        } else if (command == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::strtol(rest.c_str(), nullptr, 10)));
        } else if (command == "copy") {
            if (!lastArgument.empty())
                writeFile(lastArgument, readFile(unescape(rest)));
        } else if (command == "copyinput") {
            if (!lastArgument.empty())
                writeFile(lastArgument, readFile(input));
        } else if (command == "write") {
            if (!lastArgument.empty())
                writeFile(lastArgument, unescape(rest));
        } else if (command == "touch") {
            writeFile(unescape(rest), "");
        } else if (command == "exit") {
            return int(std::strtol(rest.c_str(), nullptr, 10));
        } else if (command == "crash") {
            crash();
        } else {
            const std::string complaint = "fake_encoder: unknown command: " + command + "\n";
            writeAll(STDERR_FILENO, complaint);
            return 99;
        }
    }
    const char *exitCode = readBack ? nullptr : std::getenv("FAKE_EXIT_CODE");
    return exitCode ? int(std::strtol(exitCode, nullptr, 10)) : 0;
}
