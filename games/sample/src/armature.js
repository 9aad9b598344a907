// The sample's DragonBones kite: one export played twice, in real time and from a frame
// cache that shares its key, with a ball hung on the real-time kite's wing. The events
// both copies send are counted for the label.

function readText(path) {
    return jsb.FileUtils.getInstance().getStringFromFile(path);
}

// folder: where the kite's files are (the sample's own 'dragonbones/' by default). The
// armature comes from its binary export (kite-dragonbones tobinary of kite_ske.json).
function Kites(scene, atlasImage, ballTexture, ratio, folder) {
    var FOLDER = folder || 'dragonbones/';
    this.events = 0;
    this.onEvent = null;
    var factory = dragonBones.KiteFactory.getInstance();
    var texture = new middleware.Texture2D();
    texture.setNativeTexture(atlasImage.texture);
    texture.setPixelsWide(atlasImage.width);
    texture.setPixelsHigh(atlasImage.height);
    texture.setRealTextureIndex(1);
    this.texture = texture;
    if (!factory.parseDragonBonesDataByPath(FOLDER + 'kite_ske.dbbin', 'kite')) {
        log('sample: ' + FOLDER + 'kite_ske.dbbin did not load');
    }
    factory.parseTextureAtlasData(readText(FOLDER + 'kite_tex.json'), texture, 'kite');

    var self = this;
    function counter(which) {
        return function (event) {
            self.events += 1;
            if (self.onEvent) self.onEvent(which, event ? event.type : '');
        };
    }

    // Real time: the factory's clock advances it every frame.
    this.liveNode = scene.createNode('kite');
    this.liveNode.setAssembler(new renderer.CustomAssembler());
    this.liveNode.setScale(ratio);
    this.live = factory.buildArmatureDisplay('kite', 'kite', '', 'kite');
    this.live.bindNodeProxy(this.liveNode.proxy);
    this.live.setEffect(scene.middlewareEffect());
    // The sample's sprite program draws world-space vertices: the display writes them so.
    this.live.setBatchEnabled(true);
    ['start', 'loopComplete', 'frameEvent'].forEach(function (type) { self.live.addDBEventListener(type, null); });
    this.live.setDBEventCallback(counter('live'));
    factory.add(this.live.armature());
    this.live.getAnimation().play('fly', 0);

    // A ball on the wing: the attach utility moves it with the bone. Its node hangs where
    // the bone does, under the nodes of the bone's parents.
    var tree = scene.createNode('ATTACHED_NODE_TREE', this.liveNode);
    var body = scene.createNode('ATTACHED_NODE:body', scene.createNode('ATTACHED_NODE:root', tree));
    this.ball = scene.createSprite(ballTexture, 24, 24, body, [255, 255, 255, 255], 'ATTACHED_NODE:wing');
    this.attach = new dragonBones.RealTimeAttachUtil();
    this.live.setAttachUtil(this.attach);
    this.associated = false;

    // From the cache: the frames are recorded once and shared by key.
    this.cachedNode = scene.createNode('kite-cached');
    this.cachedNode.setAssembler(new renderer.CustomAssembler());
    this.cachedNode.setScale(ratio);
    this.cached = new dragonBones.KiteArmatureCacheDisplay('kite', 'kite', 'kite', true);
    this.cached.bindNodeProxy(this.cachedNode.proxy);
    this.cached.setEffect(scene.middlewareEffect());
    this.cached.setBatchEnabled(true);
    this.cached.addDBEventListener('start');
    this.cached.addDBEventListener('loopComplete');
    this.cached.setDBEventCallback(counter('cached'));
    this.cached.playAnimation('fly', 0);
}

Kites.prototype.place = function (liveX, liveY, cachedX, cachedY) {
    this.liveNode.setPosition(liveX, liveY);
    this.cachedNode.setPosition(cachedX, cachedY);
};

// The nodes are linked natively by the next frame's flow: only then does the utility
// find the ball under the kite's node.
Kites.prototype.tick = function () {
    if (this.associated) return;
    this.associated = true;
    this.attach.associateAttachedNode(this.live.armature(), this.liveNode.proxy);
};

module.exports = { Kites: Kites };
