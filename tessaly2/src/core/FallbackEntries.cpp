// The four shared fallbacks of the value model. They are built before every
// other static object of the library (init_priority), so that anything made
// at load time may already hand them out, and they are destroyed last.

#include "core/Node.h"

namespace tessaly2 {

__attribute__((init_priority(101))) Abstract DUMMY_ABSTRACT{"DUMMY_ABSTRACT", ""};
__attribute__((init_priority(101))) Value DUMMY_VALUE{"DUMMY_VALUE", std::wstring(), true};
__attribute__((init_priority(101))) Node DUMMY_NODE{"DUMMY_NODE", ""};
__attribute__((init_priority(101))) Vector DUMMY_VECTOR{"DUMMY_VECTOR"};

namespace {
// A permanent reference each, so that holders taking and releasing
// references on a fallback can never bring its count to zero.
struct PinFallbacks {
    PinFallbacks()
    {
        DUMMY_ABSTRACT.addRef();
        DUMMY_VALUE.addRef();
        DUMMY_NODE.addRef();
        DUMMY_VECTOR.addRef();
    }
};
__attribute__((init_priority(102))) PinFallbacks pinFallbacks;
} // namespace

} // namespace tessaly2
