/*
 * Lends out particle records and takes them back, last in, first out. It owns only the free ones:
 * a taken record is its holder's to return or delete.
 */
#include "particle/ParticlePool.h"

namespace kite {

ParticlePool& ParticlePool::getInstance() {
    static ParticlePool pool;
    return pool;
}

ParticlePool::~ParticlePool() {
    for (Particle* particle : _free) delete particle;
}

Particle* ParticlePool::take() {
    if (_free.empty()) return new Particle();
    Particle* particle = _free.back();
    _free.pop_back();
    return particle;
}

void ParticlePool::giveBack(Particle* particle) {
    *particle = Particle();
    _free.push_back(particle);
}

}  // namespace kite
