// The shell a program sees over one system root: the DDE bus with the program-group service
// "PROGMAN" on it, the program starter and the font table. The installer makes one for its run and hands the
// pieces to its context.
#pragma once

#include "platform/dde/bus.h"
#include "platform/shell/font_table.h"
#include "platform/shell/program_starter.h"

namespace platform {

class Clock;
class FileSystem;
class Registry;

class ShellServices {
 public:
  ShellServices(FileSystem& fs, Registry& registry, Clock& clock);
  ShellServices(const ShellServices&) = delete;
  ShellServices& operator=(const ShellServices&) = delete;

  dde::Bus& bus() { return bus_; }
  ProgramStarter& programs() { return programs_; }
  FontTable& fonts() { return fonts_; }

 private:
  dde::Bus bus_;
  ProgramStarter programs_;
  FontTable fonts_;
};

}  // namespace platform
