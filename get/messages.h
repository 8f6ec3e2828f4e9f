#pragma once
// What tavelloq-get says to a person, in the user's language: one catalog per
// language (messages_en.cpp, messages_zh.cpp), each a switch over every
// Message, so that a message without its translation does not compile. Option
// names, addresses, file names and the JSON events are never translated.

#include <initializer_list>
#include <string>
#include <string_view>

namespace tavelloq::get {

enum class Language { English, Chinese };

enum class Message {
    // The command line, the defaults file and the lists of galleries.
    Usage,  // {1} the page host, {2} the image host
    TryHelp,
    NoGalleryGiven,
    NoGalleryInInput,
    UnknownOption,       // {1} the option as given
    AmbiguousOption,     // {1} the option as given, {2} the options it may be
    OptionTakesNoValue,  // {1} the option
    OptionNeedsValue,    // {1} the option
    OutputNeedsFolder,
    InputFileNeedsFile,
    RetriesRefused,    // {1} the value
    PaceRefused,       // {1} the value
    TimeoutRefused,    // {1} the value
    LimitRateRefused,  // {1} the value
    RangeRefused,      // {1} the value
    UserAgentNotOneLine,
    SiteBaseRefused,  // {1} the option, {2} the value, {3} why (one of the next)
    NotAnHttpAddress,
    NamesNoHost,
    NotSchemeAndHost,
    ProxyRefused,  // {1} the value, {2} why (one of the next or NamesNoHost)
    ProxyNotHttp,
    ProxyNotHostAndPort,
    ProxyPortOutOfRange,
    ProxyOfVariableRefused,  // {1} the value, {2} the variable, {3} why
    ArchiveNeedsFile,
    CannotReadInputFile,      // {1} the file
    CannotReadDefaultsFile,   // {1} the file
    DefaultsLineNotAnOption,  // {1} the line
    // The run: progress, summaries and what stops it.
    GalleryInto,         // {1} the gallery, {2} its pages, {3} the folder
    GallerySkippedLine,  // {1} the input, {2} why
    WaitingForFolder,    // {1} the gallery, {2} the folder
    PageSaved,           // {1} the code, {2} page/pages, {3} the file, {4} its size
    PageAlreadyThere,    // {1} the code, {2} page/pages, {3} the file
    PageFailed,          // {1} the code, {2} page/pages, {3} why
    PageAgainIn,         // {1} the code, {2} the page, {3} why, {4} seconds
    ProgressPages,       // {1} pages done, {2} pages, {3} bytes
    ProgressLeft,        // {1} the time
    ProgressFailed,      // {1} the count
    ProgressAgainIn,     // {1} the page, {2} seconds
    DurationSeconds,     // {1} seconds
    DurationMinutes,     // {1} minutes, {2} seconds
    DurationHours,       // {1} hours, {2} minutes
    PageCountOne,        // {1} the count
    PageCountMany,       // {1} the count
    GalleryCountOne,     // {1} the count
    GalleryCountMany,    // {1} the count
    AllPagesThereOne,    // {1} the gallery, {2} the count
    AllPagesThereMany,   // {1} the gallery, {2} the count
    GallerySummary,  // {1} the gallery, {2} saved, {3} their bytes, {4} already there, {5} failed
    NotDoneInterrupted,  // {1} the count
    NotTriedStopped,     // {1} the count, {2} the pages
    FailedPagesList,     // {1} the pages and why
    InterruptedRunAgain,
    RunSummary,                // {1} the galleries, {2} saved, {3} already there, {4} failed
    GalleriesNotLoaded,        // {1} the galleries
    GalleriesInArchive,        // {1} the galleries
    GalleriesNotTried,         // {1} the galleries
    NotTriedList,              // {1} the inputs
    CannotReadArchive,         // {1} the file
    CannotWriteFile,           // {1} the file
    CannotAddToArchive,        // {1} the file
    OutputFolderIsAFile,       // {1} the folder
    CannotCreateOutputFolder,  // {1} the folder, {2} why
    FolderCannotBeMadeHere,
    LevelTakesNoFolder,       // {1} the folder above
    LevelIsAFile,             // {1} the path above
    CannotWriteOutputFolder,  // {1} the folder
    CannotWriteFolder,        // {1} the folder
    CannotCreateFolder,       // {1} the folder
};

// The text of `message` in `language` (UTF-8), its {1}, {2}, ... replaced by `values`.
std::string Say(Language language, Message message,
                std::initializer_list<std::string_view> values = {});

// The catalogs: the pattern of each message, with {N} for its values.
std::string_view EnglishText(Message message);
std::string_view ChineseText(Message message);

}  // namespace tavelloq::get
