// Crash harness for the stored settings: a child process writes stored keys in a loop on the real store
// on disk and reports each write once its call has returned; the parent kills it with SIGKILL at a
// random moment (while it opens the store, between writes, in the middle of one), then opens the store
// and checks it: it opens without being moved aside, every reported write is there, and the whole
// store equals the reported writes, or the reported writes plus the one in flight — never a mix.
//
//   prefs_crash [--trials N] [--seed S] [--dir DIR]
//
// The default of 1000 trials is what ctest runs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "engine/platform/dev_log.h"
#include "engine/platform/prefs.h"

namespace fs = std::filesystem;
using engine::PrefEntry;
using Model = std::map<std::string, std::variant<int, float>>;

namespace {

// The n-th write of the harness, the same in the child and the parent: mostly integers (the level
// locks and switches), some floats (the sliders), now and then a delete.
struct Op {
    std::string key;
    bool remove = false;
    std::variant<int, float> value;
};

Op opNumber(int n) {
    uint32_t h = static_cast<uint32_t>(n) * 2654435761u;
    h ^= h >> 15;
    Op op;
    const int k = static_cast<int>(h % 16);
    if (k < 11) {
        op.key = "LEVEL_" + std::to_string(k) + "_LOCKED";
        op.value = n;
    } else {
        op.key = k < 14 ? "G_Sound" : "G_Music";
        op.value = static_cast<float>(n % 100000) / 8.f;  // exact in a float
    }
    op.remove = (h >> 8) % 9 == 0;
    return op;
}

void applyOp(Model& m, const Op& op) {
    if (op.remove)
        m.erase(op.key);
    else
        m[op.key] = op.value;
}

// Child: open the store, then write forever, reporting each write's number once it has returned.
[[noreturn]] void child(const std::string& path, int first, int reportFd) {
    engine::DevLog log;
    auto prefs = engine::SqlitePrefs::open(path, log);
    const int opened = -1;
    if (!prefs->persistent() || write(reportFd, &opened, sizeof opened) != sizeof opened) std::_Exit(3);
    for (int n = first;; ++n) {
        Op op = opNumber(n);
        if (op.remove)
            prefs->deleteKey(op.key);
        else if (auto* i = std::get_if<int>(&op.value))
            prefs->setInt(op.key, *i);
        else
            prefs->setFloat(op.key, std::get<float>(op.value));
        if (prefs->unsaved() != 0) std::_Exit(4);  // the disk refused a write: not what is tested here
        if (write(reportFd, &n, sizeof n) != sizeof n) std::_Exit(5);
    }
}

Model asModel(const std::vector<PrefEntry>& entries) {
    Model m;
    for (auto& e : entries) m[e.key] = e.value;
    return m;
}

std::string describe(const Model& m) {
    std::string out;
    for (auto& [k, v] : m) {
        out += out.empty() ? "" : ", ";
        out += k + "=";
        out += std::visit([](auto x) { return std::to_string(x); }, v);
    }
    return "{" + out + "}";
}

int usage() {
    std::fprintf(stderr, "usage: prefs_crash [--trials N] [--seed S] [--dir DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int trials = 1000;
    unsigned seed = static_cast<unsigned>(std::random_device{}());
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return usage();
        if (a == "--trials")
            trials = std::atoi(argv[++i]);
        else if (a == "--seed")
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--dir")
            dir = argv[++i];
        else
            return usage();
    }
    const bool ownDir = dir.empty();
    if (ownDir)
        dir = (fs::temp_directory_path() / ("patrol-prefs-crash-" + std::to_string(getpid()))).string();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (fs::path(dir) / "prefs.db").string();
    std::printf("prefs crash: %d trials, seed %u, store %s\n", trials, seed, path.c_str());
    std::fflush(stdout);

    std::mt19937 rng(seed);
    Model model;  // what the store held after the last trial
    long confirmed = 0, landed = 0, duringOpen = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int trial = 0; trial < trials; ++trial) {
        const int first = trial * 100000;
        int fds[2];
        if (pipe(fds) != 0) return 1;
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            close(fds[0]);
            child(path, first, fds[1]);
        }
        close(fds[1]);

        // The moment of the kill: a few trials while the store opens, the rest after a random number
        // of writes plus a random part of one.
        std::vector<int> reports;
        auto readReport = [&](int timeoutMs) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) return false;
            int n;
            if (read(fds[0], &n, sizeof n) != sizeof n) return false;
            reports.push_back(n);
            return true;
        };
        if (rng() % 8 == 0) {
            usleep(rng() % 2000);
        } else {
            const size_t writes = rng() % 40;
            while (reports.size() < writes + 1 && readReport(10000)) {
            }
            usleep(rng() % 20000);  // about the time of one synced write
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        while (readReport(0)) {
        }
        close(fds[0]);
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
            std::fprintf(stderr, "trial %d: the child ended by itself (status %d)\n", trial, status);
            return 1;
        }
        if (reports.empty() || reports[0] != -1) ++duringOpen;

        Model expected = model;
        int last = first - 1;
        for (int n : reports)
            if (n >= 0) {
                applyOp(expected, opNumber(n));
                last = n;
                ++confirmed;
            }
        Model withInFlight = expected;
        if (!reports.empty()) applyOp(withInFlight, opNumber(last + 1));

        engine::DevLog log;
        engine::MemorySink sink;
        log.addSink(&sink);
        auto prefs = engine::SqlitePrefs::open(path, log);
        const Model found = asModel(prefs->entries());
        std::string wrong;
        if (!sink.lines().empty())
            wrong = "the store reported: " + sink.lines().front().text;
        else if (!prefs->persistent() || !prefs->movedAsideTo().empty())
            wrong = "the store was not reopened in place";
        else if (found != expected && found != withInFlight)
            wrong = "found " + describe(found) + "\n  expected " + describe(expected) +
                    (reports.empty() ? "" : "\n  or, with the write in flight, " + describe(withInFlight));
        if (!wrong.empty()) {
            std::fprintf(stderr, "prefs crash: trial %d (seed %u, %zu writes reported): %s\n", trial, seed,
                         reports.size(), wrong.c_str());
            return 1;
        }
        if (found != expected) ++landed;
        model = found;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "prefs crash: %d trials passed in %.1f s: %ld reported writes all found, %ld killed while opening, "
        "%ld with the write in flight already stored\n",
        trials, seconds, confirmed, duringOpen, landed);
    if (ownDir) fs::remove_all(dir);
    return 0;
}
