#include "ConnectionEnd.h"

#include <cstdint>

#include "PortHandover.h"
#include "Rings.h"
#include "SerialState.h"

namespace quillet {

namespace {
std::function<void()> Hook;          // user-interface thread only
std::uint32_t EndedGeneration = 0;   // the last connection whose end was carried out
}  // namespace

void SetConnectionEndHook(std::function<void()> hook) { Hook = std::move(hook); }

// Internal to serial/: ClosePort calls it once the descriptor is closed or orphaned.
void EndConnection() {
  DiscardUnsentTx();
  const std::uint32_t g = PortGeneration.load();
  if (g == EndedGeneration) return;
  EndedGeneration = g;
  if (Hook) Hook();
}

void ServiceConnectionEnd() {
  if (Connected.load(std::memory_order_acquire) == 2) return;
  if (PortGeneration.load() != EndedGeneration) EndConnection();
}

}  // namespace quillet
