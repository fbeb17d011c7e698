/*
 * Parses a prefix shape twice: as the option is read, where a failure's reason becomes the usage
 * error, and again when a command asks for the prefix itself. Only the text is kept in between,
 * and an unset one means no prefix.
 */
#include "prefix_option.hpp"

namespace qaxdbg {

CLI::Option *add_prefix_option(CLI::App &command, std::optional<std::string> &spec,
                               const std::string &what)
{
    return command.add_option("--prefix", spec, what)
        ->type_name("SHAPE")
        ->check(CLI::Validator(
            [](std::string &text) -> std::string {
                std::string error;
                if (qax::LinePrefix::parse(text, error)) {
                    return {};
                }
                return "'" + text + "': " + error;
            },
            "", "prefix"));
}

std::optional<qax::LinePrefix> line_prefix(const std::optional<std::string> &spec)
{
    if (!spec) {
        return std::nullopt;
    }
    std::string error;
    return qax::LinePrefix::parse(*spec, error); // checked when the option was read
}

} // namespace qaxdbg
