/*
 * Keeps one flag for the whole process, false until set.
 */
#include "DiscMode.h"

namespace {
bool discMode = false;
} // namespace

bool IsDiscMode() {
    return discMode;
}
void SetDiscMode() {
    discMode = true;
}
