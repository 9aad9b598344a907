#pragma once

#include "particle/Particle.h"

#include <cstddef>
#include <vector>

namespace kite {

// The free particle records of all simulators, so that steady emission and death
// allocate nothing. It never shrinks; the records go with the process.
class ParticlePool {
public:
    static ParticlePool& getInstance();

    // The most recently returned record, or a new one.
    Particle* take();
    // Resets the record to its fresh values and keeps it for the next take.
    void giveBack(Particle* particle);
    size_t getFreeCount() const { return _free.size(); }

    ~ParticlePool();

private:
    ParticlePool() = default;
    std::vector<Particle*> _free;
};

}  // namespace kite
