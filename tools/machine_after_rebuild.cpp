// What a rebuild of the machine's documents catalogue does once the topics are
// written and before the new catalogue is put in place.
#include "tools/machine_topics.h"

namespace MachineTopics {

bool AfterRebuild(const std::string& /*generation*/, bool /*quiet*/, std::string& /*error*/) {
  return true;
}

}  // namespace MachineTopics
