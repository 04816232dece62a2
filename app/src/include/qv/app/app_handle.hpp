#pragma once
// What the running desktop shell lends to commands that need the application
// itself: its folders, the system's default applications and its events.
// Commands see only this interface, so the command table links no GTK.
#include <filesystem>
#include <string_view>

#include "qv/error.hpp"
#include "qv/rows.hpp"

namespace qv::app {

class AppHandle {
public:
    virtual ~AppHandle() = default;

    // The application-data folder ($XDG_DATA_HOME/com.quorvel.desktop).
    virtual std::filesystem::path app_data_dir() const = 0;
    // The user's Documents folder (XDG user directory, else ~/Documents).
    virtual std::filesystem::path documents_dir() const = 0;
    // Opens the file with the desktop's default application for its type.
    virtual Result<void> open_with_default_app(const std::filesystem::path& file) = 0;
    // Emits an application event to every listener, native and in the page.
    virtual void emit(std::string_view event, const Json& payload) = 0;
};

}  // namespace qv::app
