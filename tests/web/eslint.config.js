// ESLint's checks of the page's modules (web/), its build tools and server, its tests and the
// benchmark, run by scripts/lint.sh from the top of the tree.
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['build*/**', '**/node_modules/**'] },
  js.configs.recommended,
  {
    languageOptions: { ecmaVersion: 2022, sourceType: 'module' },
    rules: {
      'no-unused-vars': ['error', { args: 'after-used', caughtErrors: 'none' }],
      'prefer-const': 'error',
      'no-var': 'error',
      eqeqeq: 'error',
      'no-implicit-globals': 'error',
      'no-param-reassign': 'error',
    },
  },
  // The page's own names never hide one another (the tests' functions run in the page take
  // the values they are given under the same names, so there it is allowed).
  { files: ['web/**/*.js'], languageOptions: { globals: globals.browser }, rules: { 'no-shadow': 'error' } },
  // The service worker runs in a worker of its own, not in the page.
  { files: ['web/service_worker.js'], languageOptions: { globals: globals.serviceworker } },
  // The build's tools and the page's server run under node.
  { files: ['web/tools/**/*.mjs', 'scripts/**/*.mjs'], languageOptions: { globals: globals.node } },
  { files: ['tests/web/**/*.js', 'bench/**/*.js'], languageOptions: { globals: globals.node } },
  // What the tests run inside the page sees the page's globals as well.
  { files: ['tests/web/**/*.js', 'bench/**/*.js'], languageOptions: { globals: globals.browser } },
];
