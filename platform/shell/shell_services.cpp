/*
 * Builds the shell services and puts the PROGMAN service on the bus once the bus exists.
 */
#include "platform/shell/shell_services.h"

#include "platform/shell/progman_service.h"

namespace platform {

ShellServices::ShellServices(FileSystem& fs, Registry& registry, Clock& clock)
    : bus_(clock), programs_(fs, registry) {
  ProgmanService::registerOn(bus_, fs, registry);
}

}  // namespace platform
