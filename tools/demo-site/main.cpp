// The demo gallery site as a program: serves the standard galleries until it is
// interrupted. Usage: tavelloq-demo-site [PAGE_PORT [IMAGE_PORT]] (defaults 18186, 18187).

#include <cstdlib>
#include <string>

#include "platform/console.h"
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

// The galleries' titles are UTF-8: the console layer shows them as characters in
// a console window, whatever its code page, and passes the bytes on elsewhere.
void Say(tavelloq::platform::console::Stream stream, const std::string& line) {
    tavelloq::platform::console::Write(stream, line + "\n");
}

}  // namespace

int main(int argc, char* argv[]) {
    using tavelloq::platform::console::Stream;
    int pagePort = 18186;
    int imagePort = 18187;
    if (argc > 3 || (argc > 1 && !ParsePort(argv[1], &pagePort)) ||
        (argc > 2 && !ParsePort(argv[2], &imagePort))) {
        Say(Stream::Error, "usage: tavelloq-demo-site [PAGE_PORT [IMAGE_PORT]]");
        return 2;
    }

    tavelloq::demo::PrepareForEnd();

    tavelloq::demo::DemoSite site;
    if (!site.Start(pagePort, imagePort)) {
        Say(Stream::Error, "demo site: cannot listen on 127.0.0.1 ports " +
                               std::to_string(pagePort) + " and " + std::to_string(imagePort));
        return 1;
    }
    Say(Stream::Output,
        "demo site: pages at " + site.PageBase() + ", images at " + site.ImageBase());
    for (const auto& gallery : tavelloq::demo::DemoSite::StandardGalleries()) {
        Say(Stream::Output, "  gallery " + gallery.code + ": " + gallery.title + ", " +
                                std::to_string(gallery.pages) + " pages, " + site.PageBase() +
                                tavelloq::demo::DemoSite::PagePath(gallery.code, 1));
    }

    tavelloq::demo::WaitForEnd();
    site.Stop();
    return 0;
}
