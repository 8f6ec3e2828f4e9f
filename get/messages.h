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
};

// The text of `message` in `language` (UTF-8), its {1}, {2}, ... replaced by `values`.
std::string Say(Language language, Message message,
                std::initializer_list<std::string_view> values = {});

// The catalogs: the pattern of each message, with {N} for its values.
std::string_view EnglishText(Message message);
std::string_view ChineseText(Message message);

}  // namespace tavelloq::get
