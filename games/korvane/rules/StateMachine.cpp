/*
 * Defines StateMachine's class info; the machine's behaviour is in the header.
 */
#include "rules/StateMachine.h"

namespace korvane {

TESSALY2_DEFINE_CLASS_INFO(StateMachine, &tessaly2::GameNode::kClassInfo);

} // namespace korvane
