// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <random>
#include <string>

// Joins the system's temporary folder, the given name and a random number into a path, creates
// that folder and removes it on destruction; copying is deleted, so no copy can remove it early.
class TempFolder {
public:
    explicit TempFolder(const std::string& name = "vantrel-test") {
        std::random_device entropy;
        path_ = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(entropy()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // Taking an error code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};
