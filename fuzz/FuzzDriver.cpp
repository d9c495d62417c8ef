// A plain mutation driver for the harnesses, built with the normal compiler: it runs every seed, then
// mutated copies of the seeds and of its recent inputs, from a fixed random seed so that a run can be
// repeated exactly. It has no coverage feedback; its mutations favour what breaks readers of nested
// text (repeating a piece thousands of times, splicing, tokens of the input's language).
//
//   fuzz_<name> [--runs N] [--seconds S] [--seed K] [--max-len BYTES] [--slow-ms MS] [--hang-ms MS]
//               [--dict FILE] [--save DIR] SEED_FILE_OR_FOLDER...
//
// A crash (signal, sanitizer abort) writes the input to DIR/crash-<seed>-<n> before the process dies;
// an input running longer than --hang-ms is written to DIR/hang-<seed>-<n> and the run stops with a
// failure; inputs slower than --slow-ms are counted and the slowest is written to DIR/slowest-<seed>.
// A finished run prints its figures and exits 0.
//
// With clang and -DKORVEL_FUZZ_LIBFUZZER=ON the harnesses link against libFuzzer instead of this file.

#include "FuzzHarness.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

struct Options {
    long long runs = 0;        // 0: until the time is up
    double seconds = 10;
    unsigned long long seed = 1;
    size_t maxLength = 512 * 1024;
    long long slowMs = 2000;
    long long hangMs = 20000;
    std::string save = "fuzz-findings";
    std::vector<std::string> dictionaries;
    std::vector<std::string> seeds;
};

// What the signal handler and the watchdog need, kept where they can reach it without allocating.
const uint8_t* g_input = nullptr;
size_t g_inputSize = 0;
std::atomic<long long> g_inputStartedMs{-1};
std::atomic<long long> g_inputs{0};
char g_crashPath[4096];
char g_hangPath[4096];

long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

void writeFile(const char* path, const uint8_t* data, size_t size)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            break;
        data += n;
        size -= size_t(n);
    }
    ::close(fd);
}

void onCrash(int sig)
{
    writeFile(g_crashPath, g_input, g_inputSize);
    const char note[] = "\n*** fuzz: the input that crashed is saved in ";
    (void)!::write(2, note, sizeof note - 1);
    (void)!::write(2, g_crashPath, std::strlen(g_crashPath));
    (void)!::write(2, "\n", 1);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void installCrashHandlers()
{
    // The handler runs on a stack of its own, so that a stack overflow is caught too.
    static std::vector<char> altStack(1 << 16);
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
    sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_handler = onCrash;
    sa.sa_flags = SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(sig, &sa, nullptr);
}

std::vector<std::string> readDictionary(const std::string& path)
{
    // libFuzzer's format: one "token" per line, with \xNN, \\ and \" escapes; # starts a comment.
    std::vector<std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t open = line.find('"');
        const size_t close = line.rfind('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open)
            continue;
        std::string token;
        for (size_t i = open + 1; i < close; ++i) {
            if (line[i] == '\\' && i + 1 < close) {
                if (line[i + 1] == 'x' && i + 3 < close) {
                    token += char(std::stoi(line.substr(i + 2, 2), nullptr, 16));
                    i += 3;
                } else {
                    token += line[++i];
                }
            } else {
                token += line[i];
            }
        }
        out.push_back(token);
    }
    return out;
}

void addSeeds(const std::string& path, std::vector<Bytes>& seeds)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    if (fs::is_directory(path)) {
        for (const auto& e : fs::recursive_directory_iterator(path))
            if (e.is_regular_file())
                files.push_back(e.path());
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(path);
    }
    for (const fs::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
}

class Mutator {
public:
    Mutator(unsigned long long seed, std::vector<std::string> dictionary, size_t maxLength)
        : m_random(seed), m_dictionary(std::move(dictionary)), m_maxLength(maxLength)
    {
    }

    size_t below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(m_random); }

    void mutate(Bytes& data, const std::vector<Bytes>& others)
    {
        const int steps = 1 + int(below(4));
        for (int i = 0; i < steps; ++i)
            once(data, others);
        if (data.size() > m_maxLength)
            data.resize(m_maxLength);
    }

private:
    void once(Bytes& d, const std::vector<Bytes>& others)
    {
        static const uint8_t interesting[] = {0, 1, 0x7f, 0x80, 0xff, '<', '>', '/', '(', ')', '"', '\'', '-', '+',
                                              '&', ';', ':', ',', '.', '#', '=', ' ', '\n', '0', '9', 0xd0, 0xd1};
        switch (below(d.empty() ? 3 : 10)) {
        case 0:  // insert a token of the language
            if (!m_dictionary.empty()) {
                const std::string& t = m_dictionary[below(m_dictionary.size())];
                d.insert(d.begin() + std::ptrdiff_t(below(d.size() + 1)), t.begin(), t.end());
                break;
            }
            [[fallthrough]];
        case 1: {  // insert a few bytes
            const size_t n = 1 + below(8);
            const size_t at = below(d.size() + 1);
            for (size_t k = 0; k < n; ++k)
                d.insert(d.begin() + std::ptrdiff_t(at), interesting[below(sizeof interesting)]);
            break;
        }
        case 2:  // splice in a piece of another input
            if (!others.empty()) {
                const Bytes& o = others[below(others.size())];
                if (!o.empty()) {
                    const size_t from = below(o.size());
                    const size_t n = 1 + below(std::min<size_t>(o.size() - from, 4096));
                    d.insert(d.begin() + std::ptrdiff_t(below(d.size() + 1)), o.begin() + std::ptrdiff_t(from),
                             o.begin() + std::ptrdiff_t(from + n));
                }
            }
            break;
        case 3:  // flip a bit
            d[below(d.size())] ^= uint8_t(1u << below(8));
            break;
        case 4:  // set a byte
            d[below(d.size())] = interesting[below(sizeof interesting)];
            break;
        case 5: {  // delete a piece
            const size_t at = below(d.size());
            const size_t n = 1 + below(std::min<size_t>(d.size() - at, 64));
            d.erase(d.begin() + std::ptrdiff_t(at), d.begin() + std::ptrdiff_t(at + n));
            break;
        }
        case 6: {  // repeat a short piece many times: deep nesting, long chains
            const size_t at = below(d.size());
            const size_t n = 1 + below(std::min<size_t>(d.size() - at, 16));
            const size_t times = size_t(1) << below(15);
            const Bytes piece(d.begin() + std::ptrdiff_t(at), d.begin() + std::ptrdiff_t(at + n));
            Bytes run;
            for (size_t k = 0; k < times && run.size() < m_maxLength / 2; ++k)
                run.insert(run.end(), piece.begin(), piece.end());
            d.insert(d.begin() + std::ptrdiff_t(at), run.begin(), run.end());
            break;
        }
        case 7: {  // copy a piece over another place
            const size_t from = below(d.size());
            const size_t n = 1 + below(std::min<size_t>(d.size() - from, 256));
            const size_t to = below(d.size());
            const Bytes piece(d.begin() + std::ptrdiff_t(from), d.begin() + std::ptrdiff_t(from + n));
            for (size_t k = 0; k < piece.size() && to + k < d.size(); ++k)
                d[to + k] = piece[k];
            break;
        }
        case 8: {  // a number that overflows or is at an edge
            static const char* const numbers[] = {"0", "-1", "2147483647", "2147483648", "-2147483649", "4294967296",
                                                  "9223372036854775808", "1e308", "1e-320", "99999999999999999999999",
                                                  "255", "256", "65536", "1048576", "16385", "&HFFFFFFFFFFFFFFFFFF"};
            const std::string n = numbers[below(std::size(numbers))];
            size_t at = below(d.size());
            while (at < d.size() && !(d[at] >= '0' && d[at] <= '9'))
                ++at;
            size_t end = at;
            while (end < d.size() && d[end] >= '0' && d[end] <= '9')
                ++end;
            d.erase(d.begin() + std::ptrdiff_t(at), d.begin() + std::ptrdiff_t(end));
            d.insert(d.begin() + std::ptrdiff_t(at), n.begin(), n.end());
            break;
        }
        default:  // cut the end off
            d.resize(below(d.size() + 1));
            break;
        }
    }

    std::mt19937_64 m_random;
    std::vector<std::string> m_dictionary;
    size_t m_maxLength;
};

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a.rfind("--", 0) == 0 && !(v = next())) {
            std::fprintf(stderr, "fuzz: %s needs a value\n", a.c_str());
            return false;
        }
        if (a == "--runs")
            o.runs = std::atoll(v);
        else if (a == "--seconds")
            o.seconds = std::atof(v);
        else if (a == "--seed")
            o.seed = std::strtoull(v, nullptr, 10);
        else if (a == "--max-len")
            o.maxLength = size_t(std::atoll(v));
        else if (a == "--slow-ms")
            o.slowMs = std::atoll(v);
        else if (a == "--hang-ms")
            o.hangMs = std::atoll(v);
        else if (a == "--dict")
            o.dictionaries.push_back(v);
        else if (a == "--save")
            o.save = v;
        else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "fuzz: unknown option %s\n", a.c_str());
            return false;
        } else
            o.seeds.push_back(a);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o))
        return 2;
    LLVMFuzzerInitialize(&argc, &argv);
    std::filesystem::create_directories(o.save);
    std::snprintf(g_crashPath, sizeof g_crashPath, "%s/crash-%llu", o.save.c_str(), o.seed);
    std::snprintf(g_hangPath, sizeof g_hangPath, "%s/hang-%llu", o.save.c_str(), o.seed);
    installCrashHandlers();

    std::vector<Bytes> seeds;
    for (const std::string& s : o.seeds)
        addSeeds(s, seeds);
    if (seeds.empty())
        seeds.emplace_back();
    std::vector<std::string> dictionary;
    for (const std::string& d : o.dictionaries) {
        const auto words = readDictionary(d);
        dictionary.insert(dictionary.end(), words.begin(), words.end());
    }

    // The watchdog: an input that runs past --hang-ms is saved and the run fails.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const long long started = g_inputStartedMs;
            if (started >= 0 && nowMs() - started > o.hangMs) {
                writeFile(g_hangPath, g_input, g_inputSize);
                std::fprintf(stderr, "fuzz: input %lld ran longer than %lld ms; it is saved in %s\n", g_inputs.load() + 1,
                             o.hangMs, g_hangPath);
                std::_Exit(3);
            }
        }
    });

    Mutator mutator(o.seed, dictionary, o.maxLength);
    std::vector<Bytes> recent;  // the last inputs tried, for mutations upon mutations
    std::atomic<long long>& inputs = g_inputs;
    long long slow = 0, slowestMs = 0;
    Bytes slowest;
    const auto start = Clock::now();
    auto runOne = [&](const Bytes& data) {
        g_input = data.data();
        g_inputSize = data.size();
        const long long began = nowMs();
        g_inputStartedMs = began;
        LLVMFuzzerTestOneInput(data.data(), data.size());
        const long long took = nowMs() - began;
        g_inputStartedMs = -1;
        ++inputs;
        if (took > o.slowMs)
            ++slow;
        if (took > slowestMs) {
            slowestMs = took;
            slowest = data;
        }
    };
    for (const Bytes& s : seeds)
        runOne(s);
    while ((o.runs == 0 || inputs < o.runs)
           && std::chrono::duration<double>(Clock::now() - start).count() < o.seconds) {
        const bool fromSeed = recent.empty() || mutator.below(2) == 0;
        Bytes data = fromSeed ? seeds[mutator.below(seeds.size())] : recent[mutator.below(recent.size())];
        mutator.mutate(data, seeds);
        runOne(data);
        if (recent.size() < 256)
            recent.push_back(std::move(data));
        else
            recent[mutator.below(recent.size())] = std::move(data);
    }
    done = true;
    watchdog.join();
    if (slow > 0) {
        const std::string path = o.save + "/slowest-" + std::to_string(o.seed);
        writeFile(path.c_str(), slowest.data(), slowest.size());
    }
    std::printf("fuzz: %lld inputs in %.1f s (seed %llu): 0 crashes, 0 hangs, %lld slower than %lld ms (slowest %lld ms)\n",
                inputs.load(), std::chrono::duration<double>(Clock::now() - start).count(), o.seed, slow, o.slowMs, slowestMs);
    return 0;
}
