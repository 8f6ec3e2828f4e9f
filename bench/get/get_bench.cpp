// tavelloq-get against the curl command line, each a process of its own started
// with posix_spawn, in one run over several rounds in which the sides take turns
// at going first. A loopback site serves a gallery of N pages whose images are
// M MB each.
//
//   images:  tavelloq-get --pace 0 for the whole gallery (N pages and N images,
//            checked and written whole) against one curl process given the N image
//            addresses, writing them to files one after another. Goal: <= 1.5x.
//   pace:    tavelloq-get at its default pace (1 s after each page) on a gallery of
//            P pages against the same run with --pace 0 plus P seconds, the time
//            the pace allows. Goal: <= 1.02x. It pauses after each page but the
//            last, so the table also gives the ratio against P - 1 seconds: how
//            much more than their length the pauses cost.
//
// Usage: tavelloq_get_bench [--images N] [--megabytes M] [--pace-pages P]
//                           [--rounds R] [--only images,pace]

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/loopback_server.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tavelloq::test_support::LoopbackServer;
using tavelloq::test_support::Reply;
using tavelloq::test_support::Response;

// A 2x2 PNG: an image for every image check; the rest of a body is padding after it.
const std::string SmallPng(
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00"
    "\x02\x08\x02\x00\x00\x00\xFD\xD4\x9A\x73\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9C\x63\xF8\xCF"
    "\x00\x04\x20\xE2\x3F\x10\x00\x00\x1E\xEF\x05\xFB\x48\x6E\x3F\xDE\x00\x00\x00\x00\x49\x45\x4E"
    "\x44\xAE\x42\x60\x82",
    74);

std::string PageHtml(const std::string& imageBase, const std::string& code, int page, int count) {
    return "<html><head><title>bench " + std::to_string(page) +
           "</title></head><body><h1>bench</h1><p>\xE5\x9B\xBE\xE7\x89\x87\xE6\x95\xB0\xE9\x87\x8F"
           "\xEF\xBC\x9A " +
           std::to_string(count) + "\xE5\xBC\xA0</p><img src=\"" + imageBase + "/img/" + code +
           "/" + std::to_string(page) + ".png\" alt=\"bench " + std::to_string(page) +
           "\"></body></html>";
}

// A gallery `code` of `count` pages with images of `bytes` bytes on the two servers.
void AddGallery(LoopbackServer& pages, LoopbackServer& images, const std::string& code, int count,
                std::size_t bytes) {
    for (int page = 1; page <= count; ++page) {
        const std::string path = page == 1 ? "/item/" + code + ".html"
                                           : "/item/" + code + "_" + std::to_string(page) + ".html";
        pages.Route(path, Reply(Response(200, PageHtml(images.Origin(), code, page, count),
                                         {"Content-Type: text/html; charset=utf-8"})));
        std::string image = SmallPng;
        image.resize(std::max(bytes, SmallPng.size()), static_cast<char>(page));
        images.Route("/img/" + code + "/" + std::to_string(page) + ".png",
                     Reply(Response(200, std::move(image), {"Content-Type: image/png"})));
    }
}

// Runs `arguments` as a process with its output thrown away; its wall time in seconds.
double TimedRun(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s ended with status %d\n", argv[0], status);
        std::exit(1);
    }
    return seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Side {
    const char* name;
    std::vector<double> seconds;
};

void PrintTable(const char* title, const Side& ours, const Side& peer, double peerExtra,
                const char* goal) {
    const double ourMedian = Median(ours.seconds);
    const double peerMedian = Median(peer.seconds) + peerExtra;
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.seconds.size(); ++i) {
        ratios.push_back(ours.seconds[i] / (peer.seconds[i] + peerExtra));
    }
    std::printf("\n### %s\n\n| side | median s | min–max s |\n|---|---|---|\n", title);
    for (const Side* side : {&ours, &peer}) {
        const auto [low, high] = std::minmax_element(side->seconds.begin(), side->seconds.end());
        const double extra = side == &peer ? peerExtra : 0;
        std::printf("| %s | %.3f | %.3f–%.3f |\n", side->name, Median(side->seconds) + extra,
                    *low + extra, *high + extra);
    }
    std::printf("\nratio of the medians %.3f, median of the rounds' ratios %.3f (goal %s)\n",
                ourMedian / peerMedian, Median(ratios), goal);
}

std::vector<std::string> GetArguments(const LoopbackServer& pages, const LoopbackServer& images,
                                      const fs::path& output, const std::string& code,
                                      const std::string& pace) {
    return {TAVELLOQ_GET_PROGRAM,
            "--page-base",
            pages.Origin(),
            "--image-base",
            images.Origin(),
            "-o",
            output.string(),
            "--pace",
            pace,
            "-q",
            code};
}

}  // namespace

int main(int argc, char* argv[]) {
    int imageCount = 200;
    int megabytes = 1;
    int pacePages = 36;
    int rounds = 3;
    std::string only = "images,pace";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (argument == "--images" && value) {
            imageCount = std::atoi(argv[++i]);
        } else if (argument == "--megabytes" && value) {
            megabytes = std::atoi(argv[++i]);
        } else if (argument == "--pace-pages" && value) {
            pacePages = std::atoi(argv[++i]);
        } else if (argument == "--rounds" && value) {
            rounds = std::atoi(argv[++i]);
        } else if (argument == "--only" && value) {
            only = argv[++i];
        } else {
            std::printf(
                "usage: %s [--images N] [--megabytes M] [--pace-pages P] [--rounds R] "
                "[--only images,pace]\n",
                argv[0]);
            return argument == "--help" ? 0 : 2;
        }
    }

    LoopbackServer pages;
    LoopbackServer images;
    AddGallery(pages, images, "1", imageCount, static_cast<std::size_t>(megabytes) << 20);
    AddGallery(pages, images, "2", pacePages, 100 * 1024);
    const fs::path work =
        fs::temp_directory_path() / ("tavelloq-get-bench-" + std::to_string(getpid()));

    if (only.find("images") != std::string::npos) {
        Side ours{"tavelloq-get --pace 0", {}};
        Side curl{"curl", {}};
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                fs::remove_all(work);
                fs::create_directories(work);
                if ((round + turn) % 2 == 0) {
                    ours.seconds.push_back(TimedRun(GetArguments(pages, images, work, "1", "0")));
                } else {
                    std::vector<std::string> arguments = {"curl", "-s", "--fail"};
                    for (int page = 1; page <= imageCount; ++page) {
                        arguments.push_back("-o");
                        arguments.push_back((work / (std::to_string(page) + ".png")).string());
                        arguments.push_back(images.Url("/img/1/" + std::to_string(page) + ".png"));
                    }
                    curl.seconds.push_back(TimedRun(arguments));
                }
            }
        }
        char title[128];
        std::snprintf(title, sizeof title, "%d images of %d MB (and their pages) against curl",
                      imageCount, megabytes);
        PrintTable(title, ours, curl, 0, "<= 1.5");
    }
    if (only.find("pace") != std::string::npos) {
        Side paced{"tavelloq-get (pace 1 s)", {}};
        Side unpaced{"--pace 0 plus the pages in seconds", {}};
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                fs::remove_all(work);
                fs::create_directories(work);
                const bool withPace = (round + turn) % 2 == 0;
                (withPace ? paced : unpaced)
                    .seconds.push_back(
                        TimedRun(GetArguments(pages, images, work, "2", withPace ? "1" : "0")));
            }
        }
        char title[128];
        std::snprintf(title, sizeof title, "a %d-page gallery at the default pace", pacePages);
        PrintTable(title, paced, unpaced, pacePages, "<= 1.02");
        std::vector<double> strict;
        for (std::size_t i = 0; i < paced.seconds.size(); ++i) {
            strict.push_back(paced.seconds[i] / (unpaced.seconds[i] + pacePages - 1));
        }
        std::printf("against --pace 0 plus %d s (the pauses alone): %.4f\n", pacePages - 1,
                    Median(strict));
    }
    fs::remove_all(work);
    return 0;
}
