/*
 * Holds the English wording as one switch that returns a string literal for each message, so the
 * returned view needs no owner and stays valid for the whole run. Say replaces the markers {1},
 * {2} and so on with the caller's values. Several messages are only pieces of a longer line, so
 * their small first letters, leading commas, colons and spaces are part of how they join and must
 * be kept.
 */
#include "get/messages.h"

namespace tavelloq::get {

std::string_view EnglishText(Message message) {
    // A default case here would keep the compiler from pointing out a message that has no wording
    // yet.
    switch (message) {
        // Only {1} and {2} are replaced in this text. PAGE_BASE is shown to the user as it stands,
        // and the % signs of %APPDATA% need no doubling, since Say is not printf.
        case Message::Usage:
            // The visible lines end only at \n; the pieces of the literal are joined without a
            // break, wherever the source splits them. Defaults and exit codes are typed in, so
            // they must be changed together with the code that uses them. The interrupt codes are
            // 128 plus the signal: 2 for Ctrl-C gives 130, 15 for SIGTERM gives 143, 1 for SIGHUP
            // gives 129.
            return "Usage: tavelloq-get [OPTIONS] GALLERY...\n"
                   "Saves every image of each GALLERY (a gallery code such as 3186, or a page "
                   "address\n"
                   "such as PAGE_BASE/item/3186.html; \"-\" reads them from standard input, one "
                   "per line)\n"
                   "as DIR/Murevo/<gallery title>/<page>.<type>, one page a second. Pages whose "
                   "file is\n"
                   "already there are skipped, so a second run goes on where the first stopped.\n"
                   "\n"
                   "Options:\n"
                   "  -o, --output DIR      save below DIR (default: the current folder)\n"
                   "  -i, --input-file FILE read galleries from FILE too, one a line (blank lines\n"
                   "                        and lines starting with # left out; - standard "
                   "input);\n"
                   "                        may be given more than once\n"
                   "      --overwrite       fetch every page again and replace the files\n"
                   "      --retries N       ask again N times for a failed page or image (default "
                   "2),\n"
                   "                        pausing longer each time, or as long as the site asks\n"
                   "      --pace SECONDS    the pause after each page (default 1; 0 for none)\n"
                   "      --range PAGES     save only these pages of each gallery: 3-10 (pages 3 "
                   "to\n"
                   "                        10), 3- (3 to the last), -10 (1 to 10), 5 (page 5 "
                   "alone)\n"
                   "      --jpg-names       name every file N.jpg, as the window program does,\n"
                   "                        instead of by its image type (N.png, N.gif, ...)\n"
                   "      --archive FILE    skip, without a request, each gallery that FILE "
                   "names,\n"
                   "                        and add to it each gallery saved whole\n"
                   "      --write-info      write info.json beside each gallery's images: the\n"
                   "                        gallery, each page's addresses and file\n"
                   "  -q, --quiet           report only errors and failed pages\n"
                   "      --json            report on standard output, one JSON object per event\n"
                   "      --list            print each gallery's title, image count and page\n"
                   "                        addresses; download nothing\n"
                   "      --page-base URL   the site's page host (default: {1})\n"
                   "      --image-base URL  the site's image host (default: {2})\n"
                   "      --proxy URL       send every request through the http:// proxy URL\n"
                   "                        (\"\": none); without it the environment's "
                   "http_proxy,\n"
                   "                        https_proxy, ALL_PROXY and no_proxy apply, as for "
                   "curl\n"
                   "      --timeout SECONDS give up a request after SECONDS (default: 60 for a\n"
                   "                        page, 300 for an image)\n"
                   "      --limit-rate RATE at most RATE bytes a second on average (k: 1024,\n"
                   "                        M: 1024*1024; such as 200k)\n"
                   "      --user-agent TEXT send TEXT as the User-Agent of every request\n"
                   "      --no-config       ignore the defaults file\n"
                   "  -h, --help            show this text\n"
                   "  -V, --version         show the version\n"
                   "\n"
                   "Defaults file: get.conf in $XDG_CONFIG_HOME/tavelloq (else "
                   "~/.config/tavelloq;\n"
                   "%APPDATA%\\Tavelloq on Windows) holds long options one a line, as on the "
                   "command\n"
                   "line (--retries 5; the value is the rest of the line); # starts a comment "
                   "line.\n"
                   "The command line overrides it.\n"
                   "\n"
                   "Exit status: 0 every page saved or already there; 1 some pages failed;\n"
                   "2 a usage error, a gallery that could not be loaded or an output folder that\n"
                   "cannot be made; 3 stopped early: a file could not be written (the summary "
                   "names\n"
                   "what was not tried); 130 interrupted by Ctrl-C, 143 by SIGTERM, 129 by SIGHUP\n"
                   "(run again to go on).\n"
                   "\n"
                   "Examples:\n"
                   "  tavelloq-get -o ~/Pictures 3186 7284   save two galleries below ~/Pictures\n"
                   "  tavelloq-get -i wanted.txt --retries 5 --json > events.jsonl\n"
                   "                                         every gallery of a list, as JSON "
                   "events\n"
                   "  tavelloq-get --range 1-3 --pace 0 42   the first three pages at once\n";
        case Message::TryHelp:
            return "Try \"tavelloq-get --help\" for more information.";
        case Message::NoGalleryGiven:
            return "no gallery given";
        case Message::NoGalleryInInput:
            // Told apart from the message above, so that the user looks at the input and not at
            // the command line.
            return "no gallery given (standard input held none)";
        case Message::UnknownOption:
            return "unknown option \"{1}\"";
        case Message::AmbiguousOption:
            // A pattern has a fixed number of markers, so {2} takes all the candidates as one
            // text: "--pa" could be reported with "--pace, --page-base".
            return "option \"{1}\" is ambiguous ({2})";
        case Message::OptionTakesNoValue:
            return "{1} takes no value";
        case Message::OptionNeedsValue:
            return "{1} needs a value";
        case Message::OutputNeedsFolder:
            return "--output needs a folder";
        case Message::InputFileNeedsFile:
            return "--input-file needs a file (or - for standard input)";
        case Message::RetriesRefused:
            // The limits here and in the next messages are part of the wording, not values, so a
            // change to what an option accepts needs a change here and in the other catalog.
            return "--retries takes a whole number from 0 to 100, not \"{1}\"";
        case Message::PaceRefused:
            return "--pace takes seconds from 0 to 3600 (such as 1 or 0.5), not \"{1}\"";
        case Message::TimeoutRefused:
            // Unlike --pace, 0 is left out: it would leave a request no time at all.
            return "--timeout takes seconds above 0 up to 86400 (such as 30 or 2.5), not \"{1}\"";
        case Message::LimitRateRefused:
            // With the units given in the usage text, 200k is 200 * 1024 = 204800 bytes a second,
            // and 1.5M is 1572864.
            return "--limit-rate takes bytes per second (such as 200k or 1.5M; 0 for no limit), "
                   "not \"{1}\"";
        case Message::RangeRefused:
            // By this rule 10-3 is refused, while 5-5 would mean the same page as 5.
            return "--range takes pages such as 3-10, 3-, -10 or 5 (the first not after the "
                   "last), not \"{1}\"";
        case Message::UserAgentNotOneLine:
            // A line break ends a header field in HTTP, so a text of two lines cannot be one
            // User-Agent.
            return "--user-agent must be one line";
        case Message::SiteBaseRefused:
            return "{1} \"{2}\" {3}";
        case Message::NotAnHttpAddress:
            return "is not an http:// or https:// address";
        case Message::NamesNoHost:
            // Also completes the proxy messages, so it must not mention the site or an option.
            return "names no host";
        case Message::NotSchemeAndHost:
            return "must be a scheme and a host (with an optional port), without a path";
        case Message::ProxyRefused:
            return "--proxy \"{1}\" {2}";
        case Message::ProxyNotHttp:
            return "is not an http:// proxy (the only kind the requests can use)";
        case Message::ProxyNotHostAndPort:
            return "must be a host with an optional port (no user, password or path)";
        case Message::ProxyPortOutOfRange:
            return "has no port from 1 to 65535";
        case Message::ProxyOfVariableRefused:
            // The same reasons as for --proxy fit here, but the variable is named, since the user
            // typed no option that could be at fault.
            return "the proxy \"{1}\" of {2} {3}";
        case Message::ArchiveNeedsFile:
            return "--archive needs a file";
        case Message::CannotReadInputFile:
            return "cannot read the input file {1}";
        case Message::CannotReadDefaultsFile:
            // This file is looked up without being named on the command line, so the text also
            // tells how to run without it.
            return "cannot read the defaults file {1} (--no-config: none)";
        case Message::DefaultsLineNotAnOption:
            // A line such as "-q" is refused too: the defaults file takes the long form, --quiet.
            return "not a long option (such as --retries 5): \"{1}\"";
        case Message::GalleryInto:
            // {2} has to be a worded count, such as "24 pages" from PageCountMany, or the line
            // would not say what is counted.
            return "{1}: {2} into {3}";
        case Message::GallerySkippedLine:
            return "{1}: skipped ({2})";
        case Message::WaitingForFolder:
            return "{1}: waiting for another tavelloq-get that is saving into {2}";
        case Message::PageSaved:
            return "{1} page {2}: saved {3} ({4})";
        case Message::PageAlreadyThere:
            return "{1} page {2}: already there ({3})";
        case Message::PageFailed:
            return "{1} page {2}: failed: {3}";
        case Message::PageAgainIn:
            return "{1} page {2}: {3}, again in {4} s";
        case Message::ProgressPages:
            // Starts with a colon because it follows a name. The two pieces after it bring their
            // own commas, so either can be left out: ": 5/24 pages, 3 MB, 40 s left".
            return ": {1}/{2} pages, {3}";
        case Message::ProgressLeft:
            return ", {1} left";
        case Message::ProgressFailed:
            return ", {1} failed";
        case Message::ProgressAgainIn:
            return "page {1} again in {2} s";
        case Message::DurationSeconds:
            return "{1} s";
        case Message::DurationMinutes:
            return "{1} min {2} s";
        case Message::DurationHours:
            // At most two units are shown, so from an hour up the seconds are dropped: 3725 s is 1
            // h 2 min, with 5 s unsaid.
            return "{1} h {2} min";
        case Message::PageCountOne:
            // Say cannot choose between singular and plural, so each form is a message and the
            // caller picks by the count.
            return "{1} page";
        case Message::PageCountMany:
            return "{1} pages";
        case Message::GalleryCountOne:
            return "{1} gallery";
        case Message::GalleryCountMany:
            return "{1} galleries";
        case Message::AllPagesThereOne:
            return "{1}: all {2} page was already there";
        case Message::AllPagesThereMany:
            return "{1}: all {2} pages were already there";
        case Message::GallerySummary:
            // The two messages below can be added at its end, so it has no full stop. A gallery of
            // 24 pages could read 20 saved, 2 already there, 1 failed, 1 not done.
            return "{1}: {2} saved ({3}), {4} already there, {5} failed";
        case Message::NotDoneInterrupted:
            return ", {1} not done (interrupted)";
        case Message::NotTriedStopped:
            return ", {1} not tried (pages {2}: the run stopped)";
        case Message::FailedPagesList:
            // The two leading spaces set the list below the summary it belongs to.
            return "  failed pages: {1}";
        case Message::InterruptedRunAgain:
            // The same command is enough because pages whose file exists are skipped, unless
            // --overwrite is given.
            return "interrupted: run the same command again to fetch the rest";
        case Message::RunSummary:
            return "all: {1}, {2} saved, {3} already there, {4} failed";
        case Message::GalleriesNotLoaded:
            return ", {1} not loaded";
        case Message::GalleriesInArchive:
            return ", {1} in the archive";
        case Message::GalleriesNotTried:
            return ", {1} not tried";
        case Message::NotTriedList:
            return "  not tried: {1}";
        case Message::CannotReadArchive:
            return "cannot read the archive {1}";
        case Message::CannotWriteFile:
            // ImageWriter passes on only whether a write succeeded, not why it failed, so the text
            // offers both usual causes.
            return "cannot write {1}: check that the folder is writable and has room";
        case Message::CannotAddToArchive:
            return "cannot add to the archive {1}: check that it is writable and its disk has room";
        case Message::OutputFolderIsAFile:
            return "cannot use the output folder {1}: it is a file, not a folder";
        case Message::CannotCreateOutputFolder:
            // Another frame: {2} is one of the three reasons below. For a/b where a is a file, it
            // ends in "a is a file, not a folder", naming the level that blocks and not the folder
            // asked for.
            return "cannot create the output folder {1}: {2}";
        case Message::FolderCannotBeMadeHere:
            return "it cannot be made here";
        case Message::LevelTakesNoFolder:
            return "{1} takes no new folder (check its permissions)";
        case Message::LevelIsAFile:
            return "{1} is a file, not a folder";
        case Message::CannotWriteOutputFolder:
            // Advises -o because this is the folder that option sets; the next message, about
            // another folder, does not.
            return "cannot write into the output folder {1}: check its permissions or choose "
                   "another with -o";
        case Message::CannotWriteFolder:
            return "cannot write into the folder {1}: check that it is writable and has room";
        case Message::CannotCreateFolder:
            return "cannot create the folder {1}: check that the output folder is writable";
    }
    // Every case returns, so only a value outside the enum gets here; Say then gives an empty
    // text.
    return {};
}

}  // namespace tavelloq::get
