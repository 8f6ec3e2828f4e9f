// The demo gallery site as a program: serves the standard galleries until it is
// interrupted. Usage: tavelloq-demo-site [PAGE_PORT [IMAGE_PORT]] (defaults 18186, 18187).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/demo-site/demo_site.h"
#include "tools/demo-site/end_wait.h"

namespace {

bool ParsePort(const char* text, int* port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 65535) {
        return false;
    }
    *port = static_cast<int>(value);
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    int pagePort = 18186;
    int imagePort = 18187;
    if (argc > 3 || (argc > 1 && !ParsePort(argv[1], &pagePort)) ||
        (argc > 2 && !ParsePort(argv[2], &imagePort))) {
        std::fprintf(stderr, "usage: %s [PAGE_PORT [IMAGE_PORT]]\n", argv[0]);
        return 2;
    }

    tavelloq::demo::PrepareForEnd();

    tavelloq::demo::DemoSite site;
    if (!site.Start(pagePort, imagePort)) {
        std::fprintf(stderr, "demo site: cannot listen on 127.0.0.1 ports %d and %d\n", pagePort,
                     imagePort);
        return 1;
    }
    std::printf("demo site: pages at %s, images at %s\n", site.PageBase().c_str(),
                site.ImageBase().c_str());
    for (const auto& gallery : tavelloq::demo::DemoSite::StandardGalleries()) {
        std::printf("  gallery %s: %s, %d pages, %s%s\n", gallery.code.c_str(),
                    gallery.title.c_str(), gallery.pages, site.PageBase().c_str(),
                    tavelloq::demo::DemoSite::PagePath(gallery.code, 1).c_str());
    }
    std::fflush(stdout);

    tavelloq::demo::WaitForEnd();
    site.Stop();
    return 0;
}
