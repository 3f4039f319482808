#include "tests/runtime/gp2x/standin_env.h"

#include "runtime/gp2x/host/host_settings.h"

#include <cstdlib>

void resetStandIn(std::initializer_list<std::pair<const char*, const char*>> settings) {
    for (const char* name :
         {ENV_HOST_ROOT, ENV_HOST_WINDOW, ENV_HOST_WINDOW_SCALE, ENV_HOST_DUMP_DIR, ENV_HOST_DUMP_FRAMES, ENV_HOST_PACE,
          ENV_HOST_BUTTONS, ENV_HOST_INPUT_SCRIPT, ENV_HOST_NO_GPIO, ENV_HOST_NO_TOUCHSCREEN, ENV_HOST_MMUHACK,
          ENV_HOST_DEV_MEM, ENV_HOST_DEVICE_ID, ENV_HOST_SERIAL_BUS, ENV_HOST_CLOCK})
        unsetenv(name);
    for (const auto& [name, value] : settings) setenv(name, value, 1);
    reloadHostSettings();
}
