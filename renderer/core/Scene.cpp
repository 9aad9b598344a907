/*
 * Keeps the lists the renderer walks and the culling masks of the listed models. Cameras are
 * appended unsorted, so sortCameras must run again after additions where order matters.
 */
#include "renderer/core/Scene.h"

#include "renderer/core/Camera.h"
#include "renderer/core/Light.h"
#include "renderer/core/Model.h"
#include "renderer/core/View.h"
#include "renderer/gfx/RetainedSlot.h"

#include <algorithm>

namespace kite {
namespace renderer {

// Clearing a vector keeps its capacity, so refilling up to 500 models after removeModels needs no
// allocation.
Scene::Scene() { _models.reserve(500); }

Scene::~Scene() { assignRetained(_debugCamera, nullptr); }

void Scene::addCamera(Camera* camera) { _cameras.pushBack(camera); }

void Scene::removeCamera(Camera* camera) { _cameras.eraseObject(camera); }

void Scene::addLight(Light* light) { _lights.pushBack(light); }

void Scene::removeLight(Light* light) { _lights.eraseObject(light); }

void Scene::addView(View* view) { _views.pushBack(view); }

void Scene::removeView(View* view) { _views.eraseObject(view); }

Camera* Scene::getCamera(size_t index) const { return index < _cameras.size() ? _cameras.at(index) : nullptr; }

Light* Scene::getLight(size_t index) const { return index < _lights.size() ? _lights.at(index) : nullptr; }

void Scene::sortCameras() {
    // std::sort needs a strict order, so the comparison must stay "<"; "<=" would be undefined for
    // equal priorities.
    std::sort(_cameras.begin(), _cameras.end(),
              [](const Camera* a, const Camera* b) { return a->getPriority() < b->getPriority(); });
}

void Scene::setDebugCamera(Camera* camera) { assignRetained(_debugCamera, camera); }

void Scene::reset() {
    // -1 has every mask bit set. Only models still listed are reached, so this has to come before
    // removeModels.
    for (Model* model : _models) model->setCullingMask(-1);
}

}  // namespace renderer
}  // namespace kite
