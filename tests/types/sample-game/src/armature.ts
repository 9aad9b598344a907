// The sample's DragonBones kite (games/sample/src/armature.js) in TypeScript, its exports the
// ones src/armature.d.ts declares.
// `require` hands back a file's completion value: the exports, assigned last.
module.exports = (function (): SampleArmature.Exports {
    function readText(path: string): string {
        return jsb.fileUtils.getStringFromFile(path);
    }

    function theFactory(): dragonBones.KiteFactory {
        const factory = dragonBones.KiteFactory.getInstance();
        if (!factory) throw new Error('no DragonBones factory');
        return factory;
    }

    class Kites implements SampleArmature.Kites {
        events = 0;
        onEvent: ((which: 'live' | 'cached', type: string) => void) | null = null;
        readonly texture = new middleware.Texture2D();
        readonly liveNode: SceneLayer.Node;
        readonly cachedNode: SceneLayer.Node;
        readonly live: dragonBones.KiteArmatureDisplay;
        readonly cached: dragonBones.KiteArmatureCacheDisplay;
        readonly ball: SceneLayer.Node;
        readonly attach = new dragonBones.RealTimeAttachUtil();
        associated = false;

        // folder: where the kite's files are (the sample's own 'dragonbones/' by default). The
        // armature comes from its binary export (kite-dragonbones tobinary of kite_ske.json).
        constructor(scene: SceneLayer.Scene, atlasImage: jsb.DecodedImage, ballTexture: gfx.Texture2D | null,
                    ratio: number, folder?: string) {
            const FOLDER = folder || 'dragonbones/';
            const factory = theFactory();
            const texture = this.texture;
            texture.setNativeTexture(atlasImage.texture);
            texture.setPixelsWide(atlasImage.width);
            texture.setPixelsHigh(atlasImage.height);
            texture.setRealTextureIndex(1);
            if (!factory.parseDragonBonesDataByPath(FOLDER + 'kite_ske.dbbin', 'kite')) {
                log('sample: ' + FOLDER + 'kite_ske.dbbin did not load');
            }
            factory.parseTextureAtlasData(readText(FOLDER + 'kite_tex.json'), texture, 'kite');

            const counter = (which: 'live' | 'cached') => (event?: { type: string }) => {
                this.events += 1;
                if (this.onEvent) this.onEvent(which, event ? event.type : '');
            };

            // Real time: the factory's clock advances it every frame.
            this.liveNode = scene.createNode('kite');
            this.liveNode.setAssembler(new renderer.CustomAssembler());
            this.liveNode.setScale(ratio);
            const live = factory.buildArmatureDisplay('kite', 'kite', '', 'kite');
            if (!live) throw new Error('the kite armature did not build');
            this.live = live;
            live.bindNodeProxy(this.liveNode.proxy);
            live.setEffect(scene.middlewareEffect());
            // The sample's sprite program draws world-space vertices: the display writes them so.
            live.setBatchEnabled(true);
            ['start', 'loopComplete', 'frameEvent'].forEach((type) => live.addDBEventListener(type, null));
            live.setDBEventCallback(counter('live'));
            factory.add(live.armature());
            const animation = live.getAnimation();
            if (animation) animation.play('fly', 0);

            // A ball on the wing: the attach utility moves it with the bone. Its node hangs where
            // the bone does, under the nodes of the bone's parents.
            const tree = scene.createNode('ATTACHED_NODE_TREE', this.liveNode);
            const body = scene.createNode('ATTACHED_NODE:body', scene.createNode('ATTACHED_NODE:root', tree));
            this.ball = scene.createSprite(ballTexture, 24, 24, body, [255, 255, 255, 255], 'ATTACHED_NODE:wing');
            live.setAttachUtil(this.attach);

            // From the cache: the frames are recorded once and shared by key.
            this.cachedNode = scene.createNode('kite-cached');
            this.cachedNode.setAssembler(new renderer.CustomAssembler());
            this.cachedNode.setScale(ratio);
            const cached = this.cached = new dragonBones.KiteArmatureCacheDisplay('kite', 'kite', 'kite', true);
            cached.bindNodeProxy(this.cachedNode.proxy);
            cached.setEffect(scene.middlewareEffect());
            cached.setBatchEnabled(true);
            cached.addDBEventListener('start');
            cached.addDBEventListener('loopComplete');
            cached.setDBEventCallback(counter('cached'));
            cached.playAnimation('fly', 0);
        }

        place(liveX: number, liveY: number, cachedX: number, cachedY: number): void {
            this.liveNode.setPosition(liveX, liveY);
            this.cachedNode.setPosition(cachedX, cachedY);
        }

        // The nodes are linked natively by the next frame's flow: only then does the utility
        // find the ball under the kite's node.
        tick(): void {
            if (this.associated) return;
            this.associated = true;
            this.attach.associateAttachedNode(this.live.armature(), this.liveNode.proxy);
        }
    }

    return { Kites: Kites };
})();
