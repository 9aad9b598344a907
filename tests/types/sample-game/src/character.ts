// The sample's Spine character (games/sample/src/character.js) in TypeScript, its exports
// the ones src/character.d.ts declares.
// `require` hands back a file's completion value: the exports, assigned last.
module.exports = (function (): SampleCharacter.Exports {
    const UUID = 'sample-hero';
    const HEAD_PATH = ['root', 'hip', 'torso', 'head'];

    const SPINE_PROGRAM: SceneLayer.Program = {
        name: 'spine',
        vert: 'uniform mat4 kt_matViewProj; uniform mat4 kt_matWorld;\n' +
              'attribute vec2 a_position; attribute vec2 a_uv0; attribute vec4 a_color;\n' +
              'varying vec2 v_uv; varying vec4 v_color;\n' +
              'void main() { v_uv = a_uv0; v_color = a_color;' +
              ' gl_Position = kt_matViewProj * kt_matWorld * vec4(a_position, 0.0, 1.0); }',
        frag: 'precision mediump float; uniform sampler2D texture; varying vec2 v_uv; varying vec4 v_color;\n' +
              'void main() { gl_FragColor = texture2D(texture, v_uv) * v_color; }',
    };

    function spineEffect(): renderer.EffectVariant {
        const effect = new renderer.EffectNative();
        effect.init([{ _passes: [{ _programName: 'spine', _stage: 'transparent', _cullMode: 0, _blend: true,
                                   _blendEq: 32774, _blendSrc: 770, _blendDst: 771, _blendAlphaEq: 32774,
                                   _blendSrcAlpha: 1, _blendDstAlpha: 771,
                                   _properties: { texture: { type: 29, value: null } } }] }]);
        return new renderer.EffectVariant(effect);
    }

    // Loads the skeleton data under its uuid with its atlas page; calls back with the data
    // (null when something did not load).
    function loadHero(folder: string, done: (data: spine.SkeletonData | null) => void): void {
        const json = jsb.fileUtils.getStringFromFile(folder + '/hero.json');
        const atlas = jsb.fileUtils.getStringFromFile(folder + '/hero.atlas');
        jsb.loadImage(folder + '/hero.png', function (image) {
            if (!image || !image.texture || !json || !atlas) return done(null);
            const page = new middleware.Texture2D();
            page.setRealTextureIndex(1);
            page.setPixelsWide(image.width);
            page.setPixelsHigh(image.height);
            page.setNativeTexture(image.texture);
            done(spine.initSkeletonData(UUID, json, atlas, { 'hero.png': page }, 1) || null);
        });
    }

    // The nodes the attach utility looks for: the tree under the skeleton's node, then one
    // node per bone on the way to the head, each named after its bone.
    function headNode(scene: SceneLayer.Scene, skeletonNode: SceneLayer.Node): SceneLayer.Node {
        let parent = scene.createNode('ATTACHED_NODE_TREE', skeletonNode);
        for (let i = 0; i < HEAD_PATH.length; ++i) parent = scene.createNode('ATTACHED_NODE:' + HEAD_PATH[i], parent);
        return parent;
    }

    class Character implements SampleCharacter.Character {
        readonly effect = spineEffect();
        readonly realTimeNode: SceneLayer.Node;
        readonly cachedNode: SceneLayer.Node;
        readonly head: SceneLayer.Node;
        readonly walker = new spine.SkeletonAnimation();
        readonly cached: spine.SkeletonCacheAnimation;
        readonly attach = new spine.RealTimeAttachUtil();
        // Counted, not kept: the walk loops for as long as the game runs.
        events = 0;
        lastEvent = '';

        constructor(scene: SceneLayer.Scene, x: number, y: number, scale: number) {
            this.realTimeNode = scene.createNode('spine-real-time');
            this.cachedNode = scene.createNode('spine-cached');
            this.realTimeNode.setAssembler(new renderer.CustomAssembler());
            this.cachedNode.setAssembler(new renderer.CustomAssembler());
            this.realTimeNode.setPosition(x - 100 * scale, y);
            this.cachedNode.setPosition(x + 100 * scale, y);
            this.realTimeNode.setScale(scale);
            this.cachedNode.setScale(scale);
            this.head = headNode(scene, this.realTimeNode);

            const walker = this.walker;
            walker.initWithUUID(UUID);
            walker.setStartListener((entry) => this.noteEvent('start', entry));
            walker.setCompleteListenerNative((entry) => this.noteEvent('complete', entry));
            walker.setAnimation(0, 'walk', true);
            walker.bindNodeProxy(this.realTimeNode.proxy);
            walker.setEffect(this.effect);
            walker.setAttachUtil(this.attach);
            this.attach.associateAttachedNode(walker.getSkeleton(), this.realTimeNode.proxy);
            walker.beginSchedule();

            const cached = this.cached = new spine.SkeletonCacheAnimation(UUID, true);
            cached.setAnimation('walk', true);
            cached.bindNodeProxy(this.cachedNode.proxy);
            cached.setEffect(this.effect);
            cached.beginSchedule();
        }

        noteEvent(kind: string, entry: spine.TrackEntry): void {
            this.events += 1;
            const animation = entry.getAnimation();
            this.lastEvent = kind + ' ' + (animation ? animation.getName() : '');
        }

        // A sprite that rides on the head bone of the real-time skeleton.
        holdOnHead(node: SceneLayer.Node): void {
            this.head.addChild(node);
        }
    }

    return { Character: Character, loadHero: loadHero, SPINE_PROGRAM: SPINE_PROGRAM,
            spineEffect: spineEffect };
})();
