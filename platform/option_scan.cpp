#include "platform/option_scan.h"

#include <getopt.h>

#include <mutex>

namespace tavelloq::platform {
namespace {

// getopt_long's value for the long option of forms[i]: above every byte, so that
// it is never taken for a short option.
constexpr int LongOptionValue = 0x100;

// getopt_long keeps its place in the command line in globals of the C library
// (optind, optarg, optopt and hidden ones). Every scan holds this lock from its
// reset to its last call, so that two threads never share them.
std::mutex getoptLock;

std::vector<std::string_view> LongNamesStartingWith(std::string_view given,
                                                    std::span<const OptionForm> forms) {
    std::vector<std::string_view> names;
    for (const OptionForm& form : forms) {
        if (form.name == given) {
            return {form.name};
        }
        if (!given.empty() && form.name.starts_with(given)) {
            names.push_back(form.name);
        }
    }
    return names;
}

}  // namespace

OptionScan ScanOptions(const std::vector<std::string>& arguments,
                       std::span<const OptionForm> forms) {
    // getopt_long reorders the pointers of argv, never the bytes: copies keep
    // the caller's arguments as they are.
    std::vector<std::string> texts = arguments;
    std::vector<char*> argv;
    std::string programName = "program";
    argv.push_back(programName.data());
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> names;  // NUL-terminated copies for struct option
    names.reserve(forms.size());
    std::vector<option> longOptions;
    // "-": operands come back in order as option 1, whatever POSIXLY_CORRECT
    // says; ":": a missing value is told apart from an unknown option.
    std::string shortOptions = "-:";
    for (std::size_t i = 0; i < forms.size(); ++i) {
        names.emplace_back(forms[i].name);
        longOptions.push_back({names.back().c_str(),
                               forms[i].takesValue ? required_argument : no_argument, nullptr,
                               LongOptionValue + static_cast<int>(i)});
        if (forms[i].shortName != '\0') {
            shortOptions += forms[i].shortName;
            if (forms[i].takesValue) {
                shortOptions += ':';
            }
        }
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    const auto formOfShort = [&forms](int letter) {
        for (std::size_t i = 0; i < forms.size(); ++i) {
            if (forms[i].shortName != '\0' && forms[i].shortName == letter) {
                return i;
            }
        }
        return forms.size();
    };
    OptionScan scan;
    const int argc = static_cast<int>(argv.size() - 1);
    const std::lock_guard lock(getoptLock);
    opterr = 0;  // the caller words the faults
    optind = 0;  // 0, not 1: glibc and mingw-w64 then forget the previous scan whole
    for (;;) {
        const int got =
            getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (got == -1) {
            break;
        }
        if (got == 1) {
            scan.operands.emplace_back(optarg);
            continue;
        }
        if (got == '?' || got == ':') {
            OptionFault fault;
            const std::string_view last = argv[optind - 1];
            // mingw-w64 answers ':' also for a value given to an option that takes
            // none ("--json=yes"), where glibc answers '?'.
            const bool valueRefused =
                optopt >= LongOptionValue &&
                !forms[static_cast<std::size_t>(optopt - LongOptionValue)].takesValue;
            if (got == ':' && !valueRefused) {
                fault.kind = OptionFault::Kind::NeedsValue;
                fault.option =
                    optopt >= LongOptionValue
                        ? "--" + std::string(
                                     forms[static_cast<std::size_t>(optopt - LongOptionValue)].name)
                        : std::string("-") + static_cast<char>(optopt);
            } else if (optopt >= LongOptionValue) {
                fault.kind = OptionFault::Kind::TakesNoValue;
                fault.option =
                    "--" +
                    std::string(forms[static_cast<std::size_t>(optopt - LongOptionValue)].name);
            } else if (optopt != 0) {
                fault.option = std::string("-") + static_cast<char>(optopt);
            } else {
                // A long option that names none or more than one: getopt_long says
                // which only on its own standard error, so the names are matched here.
                const std::size_t equals = last.find('=');
                const std::string_view given =
                    last.substr(2, equals == std::string_view::npos ? last.npos : equals - 2);
                fault.option = "--" + std::string(given);
                fault.candidates = LongNamesStartingWith(given, forms);
                if (fault.candidates.size() > 1) {
                    fault.kind = OptionFault::Kind::Ambiguous;
                } else {
                    fault.candidates.clear();
                }
            }
            scan.fault = std::move(fault);
            return scan;
        }
        const std::size_t form = got >= LongOptionValue
                                     ? static_cast<std::size_t>(got - LongOptionValue)
                                     : formOfShort(got);
        ScannedOption scanned{.form = form, .value = std::nullopt};
        if (forms[form].takesValue) {
            scanned.value = optarg;
        }
        scan.options.push_back(std::move(scanned));
    }
    for (int i = optind; i < argc; ++i) {
        scan.operands.emplace_back(argv[static_cast<std::size_t>(i)]);
    }
    return scan;
}

}  // namespace tavelloq::platform
