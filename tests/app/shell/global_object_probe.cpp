// Reaches a long-lived object outside its lifetime in the way the argument names, to show
// that the process stops with the misuse code and names the object.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/shell/global_object.h"

namespace {

struct ProbeSettings {
  int value = 5;
};

GlobalObject<ProbeSettings> Settings;
GlobalObject<std::string> Greeting{"Greeting"};

}  // namespace

int main(int argc, char** argv) {
  const std::string how = argc > 1 ? argv[1] : "";
  if (how == "before") {
    std::printf("%d\n", Settings->value);
  } else if (how == "after") {
    Settings.Create();
    Settings->value = 6;
    Settings.Destroy();
    std::printf("%d\n", (*Settings).value);
  } else if (how == "named") {
    std::printf("%s\n", Greeting->c_str());
  } else {
    Settings.Create();
    Greeting.Create();
    *Greeting = "hello";
    std::printf("%d %s\n", Settings->value, Greeting->c_str());
    Greeting.Destroy();
    Settings.Destroy();
    return 0;
  }
  std::printf("still running\n");
  return 1;
}
