#pragma once

namespace se {
class Object;
}

// Module register callback of the particle simulator: `ParticleSimulator` on the
// `middleware` namespace object, made when missing.
bool registerParticleModule(se::Object* global);
