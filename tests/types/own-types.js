// Fails (status 1) when a TypeScript file of a game has a type of its own that the compiler
// cannot check: a cast (`x as T`, `<T>x`), a non-null assertion (`x!`) or `any`.
// Usage: node own-types.js FILE.ts...
'use strict';
const fs = require('fs');
const path = require('path');
const ts = require(path.join(__dirname, 'node_modules', 'typescript'));

let found = 0;
for (const file of process.argv.slice(2)) {
    const source = ts.createSourceFile(file, fs.readFileSync(file, 'utf8'), ts.ScriptTarget.ES2020, true);
    const visit = (node) => {
        let what = '';
        if (ts.isAsExpression(node) || ts.isTypeAssertionExpression(node)) what = 'a cast';
        else if (ts.isNonNullExpression(node)) what = 'a non-null assertion';
        else if (node.kind === ts.SyntaxKind.AnyKeyword) what = '`any`';
        if (what !== '') {
            const at = source.getLineAndCharacterOfPosition(node.getStart(source));
            console.error(file + ':' + (at.line + 1) + ':' + (at.character + 1) + ': ' + what + ': ' + node.getText(source));
            found += 1;
        }
        ts.forEachChild(node, visit);
    };
    visit(source);
}
process.exit(found > 0 ? 1 : 0);
