/*
 * Builds a temp-folder path containing the process id, separating concurrent runs.
 */
#pragma once
#include <filesystem>
#include <string>
#include <unistd.h>

inline std::string SoundOutputFile() {
  return (std::filesystem::temp_directory_path() / ("plokplok-audio-" + std::to_string(getpid()) + ".raw")).string();
}
