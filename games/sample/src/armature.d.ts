// The sample's DragonBones kite (armature.js beside it), for a game written in TypeScript:
// compile with the runtime's types/kite.d.ts and src/scene.d.ts. `require('src/armature.js')`
// gives SampleArmature.Exports. Types only.

declare namespace SampleArmature {
    /** The kite twice: in real time with a ball on its wing, and from a frame cache. */
    interface Kites {
        /** How many animation events both copies sent. */
        events: number;
        /** Called with the copy ("live" or "cached") and the event's type on every event. */
        onEvent: ((which: 'live' | 'cached', type: string) => void) | null;
        readonly texture: middleware.Texture2D;
        readonly liveNode: SceneLayer.Node;
        readonly cachedNode: SceneLayer.Node;
        readonly live: dragonBones.KiteArmatureDisplay;
        readonly cached: dragonBones.KiteArmatureCacheDisplay;
        readonly ball: SceneLayer.Node;
        readonly attach: dragonBones.RealTimeAttachUtil;
        associated: boolean;
        place(liveX: number, liveY: number, cachedX: number, cachedY: number): void;
        /** Call every frame after the scene rendered: ties the ball to the wing once the nodes are linked. */
        tick(): void;
    }
    interface KitesConstructor {
        /** atlasImage: the loaded kite_tex.png; folder: where the kite's files are ("dragonbones/" by default). */
        new (scene: SceneLayer.Scene, atlasImage: jsb.DecodedImage, ballTexture: gfx.Texture2D | null, ratio: number,
             folder?: string): Kites;
    }

    interface Exports {
        Kites: KitesConstructor;
    }
}

interface KiteModules {
    'src/armature.js': SampleArmature.Exports;
}
