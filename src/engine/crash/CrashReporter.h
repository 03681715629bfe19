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

// A line record of a linker map file: where the code at its address comes from.
struct MapFileLine {
    std::string file;
    int line = 0;
};

// Symbols and line records of a linker map file, keyed by (section, offset).
struct MapFileSymbols {
    std::map<std::pair<uint32_t, uint32_t>, std::string> symbols;
    std::map<std::pair<uint32_t, uint32_t>, MapFileLine> lines;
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
// The fault handler: hides the application, then reports. The process ends when it returns.
void OnUnhandledException(const platform::crash::FaultContext& fault);

// Installed by the program during static initialisation (and by tests in child processes); it
// registers RestoreFilter to run at exit.
void InstallFilter();
// Gives the fault signals back the handlers they had before InstallFilter.
void RestoreFilter();

}  // namespace Plinth
