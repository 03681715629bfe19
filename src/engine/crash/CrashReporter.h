#pragma once
#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <utility>

#include "platform/crash/crash_capture.h"

namespace Plinth {

class PlinthAppBase;

// The name of an exception code; "" for codes without one.
const char* ExceptionName(uint32_t code);

// The report's text before the application's lines: exception, module, logical address, stack,
// registers and system. errorTitle receives "Exception at SSSS:OOOOOOOO".
std::string BuildFaultText(const platform::crash::FaultContext& fault, std::string& errorTitle);

// Symbols and line records of a linker map file, keyed by (section, offset).
struct MapFileSymbols {
    std::map<std::pair<uint32_t, uint32_t>, std::string> symbols;
    std::map<std::pair<uint32_t, uint32_t>, std::pair<std::string, int>> lines;
};
bool ParseHexText(const std::string& text, uint32_t& value);
MapFileSymbols ParseMapFile(std::istream& in);
// Every "SSSS:OOOOOOOO" that falls inside a known symbol becomes its name and displacement.
std::string SymbolizeReport(const std::string& report, const MapFileSymbols& map);
// The report symbolised with the first "*.map" file of the current folder; unchanged without one.
std::string SymbolizeFromMapFile(const std::string& report);

// Writes "crash.txt" in the current folder, else in the per-user data folder, else in the temporary
// folder; the path used, or "" when none could be written.
std::string SaveReportFile(const std::string& report);

// The whole report of a fault, the files and the windows.
void BuildAndShowReport(const platform::crash::FaultContext& fault);

// Installed by the program at start-up, never by tests.
void InstallFilter();

}  // namespace Plinth
