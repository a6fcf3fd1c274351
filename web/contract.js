// What the page and the program agree on across the seam: the kinds of the events the page
// posts, the bits of the mouse buttons, and the rule of a DOS file name. The program tells
// them at start; the page checks that they name everything it uses, and uses them from then
// on, so that the two never drift apart unnoticed.
const KINDS = ['key', 'text', 'move', 'press', 'release', 'blur'];
const BUTTONS = ['left', 'right', 'middle'];

const escape = (text) => text.replace(/[\\\]^-]/g, '\\$&');

// The program's contract (its JSON), checked; throws naming what is missing or wrong.
export function agree(json) {
  const told = JSON.parse(json);
  const wrong = [];
  const isCount = (n) => Number.isInteger(n) && n >= 0;
  for (const kind of KINDS) if (!isCount(told.kinds?.[kind])) wrong.push(`the event kind ${kind}`);
  if (new Set(KINDS.map((k) => told.kinds?.[k])).size !== KINDS.length) wrong.push('distinct event kinds');
  for (const button of BUTTONS) {
    const bit = told.buttons?.[button];
    if (!isCount(bit) || bit === 0 || (bit & (bit - 1)) !== 0) wrong.push(`the bit of the ${button} button`);
  }
  const name = told.dosName || {};
  if (!isCount(name.base) || !isCount(name.extension) || typeof name.punctuation !== 'string')
    wrong.push('the rule of a DOS file name');
  if (wrong.length) throw new Error(`the page and the program differ: ${wrong.join(', ')}`);
  // Letters and digits, the punctuation DOS allows, and every byte from 0x80.
  const char = `[A-Z0-9${escape(name.punctuation)}\\x80-\\xff]`;
  const pattern = new RegExp(`^${char}{1,${name.base}}(\\.${char}{0,${name.extension}})?$`);
  return {
    kinds: Object.freeze({ ...told.kinds }),
    buttons: Object.freeze({ ...told.buttons }),
    // True when `name` (upper case) names a file on the PC's drives.
    isDosName: (text) => pattern.test(text),
  };
}
