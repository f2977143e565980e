/*
 * Adds a --device option whose validator parses the text straight into the caller's optional
 * Device, which must outlive parsing as it is captured by reference.
 */
#include "Commands.h"

namespace zantor::cli {

CLI::Option* AddDeviceOption(CLI::App* command, std::optional<Device>& device,
                             const std::string& description) {
    return command->add_option("--device", CLI::callback_t{}, description)
        ->type_name("0|1")
        ->check(CLI::Validator(
            [&device](std::string& text) {
                device = Device::Parse(text);
                // An empty string tells CLI11 the text passed; any other string is the error it
                // shows.
                return device ? std::string() : "must be 0 or 1, not '" + text + "'";
            },
            ""));
}

} // namespace zantor::cli
