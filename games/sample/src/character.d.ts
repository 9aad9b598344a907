// The sample's Spine character (character.js beside it), for a game written in TypeScript:
// compile with the runtime's types/kite.d.ts and src/scene.d.ts. `require('src/character.js')`
// gives SampleCharacter.Exports. Types only.

declare namespace SampleCharacter {
    /** The skeleton twice: animated in real time on the left, from the frame cache on the right. */
    interface Character {
        readonly effect: renderer.EffectVariant;
        readonly realTimeNode: SceneLayer.Node;
        readonly cachedNode: SceneLayer.Node;
        /** The node on the real-time skeleton's head bone. */
        readonly head: SceneLayer.Node;
        readonly walker: spine.SkeletonAnimation;
        readonly cached: spine.SkeletonCacheAnimation;
        readonly attach: spine.RealTimeAttachUtil;
        /** How many animation events arrived, and the last as "KIND ANIMATION". */
        events: number;
        lastEvent: string;
        noteEvent(kind: string, entry: spine.TrackEntry): void;
        /** Hangs the node on the head bone. */
        holdOnHead(node: SceneLayer.Node): void;
    }
    interface CharacterConstructor {
        /** Needs the skeleton data `loadHero` loaded. */
        new (scene: SceneLayer.Scene, x: number, y: number, scale: number): Character;
    }

    interface Exports {
        Character: CharacterConstructor;
        /** Loads the skeleton data of the folder's hero.json, hero.atlas and hero.png; null when one did not load. */
        loadHero(folder: string, done: (data: spine.SkeletonData | null) => void): void;
        /** The program the character's effect names: give it to the scene. */
        SPINE_PROGRAM: SceneLayer.Program;
        spineEffect(): renderer.EffectVariant;
    }
}

interface KiteModules {
    'src/character.js': SampleCharacter.Exports;
}
