#pragma once
// A command line read by the system's getopt_long (glibc's, mingw-w64's), GNU
// style: long options shortened to any prefix that names one alone, "=VALUE" or
// the value as the next argument; short options bundled, the value joined or
// next; "--" ends the options, a lone "-" is an operand. Arguments are UTF-8
// bytes, which getopt_long takes as they are.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavelloq::platform {

// How one option is written on the command line.
struct OptionForm {
    std::string_view name;  // the long name, without "--"
    char shortName = '\0';  // '\0': none
    bool takesValue = false;
};

struct ScannedOption {
    std::size_t form = 0;                   // its index in the forms
    std::optional<std::string> value = {};  // given for an option that takes one
};

// Why a command line was refused, with what names the fault.
struct OptionFault {
    enum class Kind { Unknown, Ambiguous, TakesNoValue, NeedsValue };
    Kind kind = Kind::Unknown;
    std::string option;                        // as the user spelled it: "--frob", "-x", "--p"
    std::vector<std::string_view> candidates;  // Ambiguous: the long names it could be
};

struct OptionScan {
    std::vector<ScannedOption> options;  // in the order given
    std::vector<std::string> operands;   // the other arguments, in order
    std::optional<OptionFault> fault;    // the first fault; the scan stops there
};

// Reads `arguments` (those after the program's name) against `forms`.
OptionScan ScanOptions(const std::vector<std::string>& arguments,
                       std::span<const OptionForm> forms);

}  // namespace tavelloq::platform
