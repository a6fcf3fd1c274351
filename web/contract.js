// What the page and the program agree on across the seam: the kinds of the events the page
// posts, the bits of the mouse buttons and of the key modifiers, the rule of a DOS file name
// and the largest file Load reads. The program tells them at start; the page checks that they
// name everything it uses, and uses them from then on, so that the two never drift apart
// unnoticed.
const KINDS = ['key', 'text', 'move', 'press', 'release', 'blur'];
const BUTTONS = ['left', 'right', 'middle'];
const MODIFIERS = ['shift', 'alt', 'ctrl'];

const escape = (text) => text.replace(/[\\\]^-]/g, '\\$&');

// The program's contract (its JSON), checked; throws naming what is missing or wrong.
export function agree(json) {
  const told = JSON.parse(json);
  const wrong = [];
  const isCount = (n) => Number.isInteger(n) && n >= 0;
  for (const kind of KINDS) if (!isCount(told.kinds?.[kind])) wrong.push(`the event kind ${kind}`);
  if (new Set(KINDS.map((k) => told.kinds?.[k])).size !== KINDS.length) wrong.push('distinct event kinds');
  const isBit = (n) => isCount(n) && n !== 0 && (n & (n - 1)) === 0;
  for (const button of BUTTONS) if (!isBit(told.buttons?.[button])) wrong.push(`the bit of the ${button} button`);
  for (const key of MODIFIERS) if (!isBit(told.modifiers?.[key])) wrong.push(`the bit of ${key}`);
  const name = told.dosName || {};
  if (!isCount(name.base) || !isCount(name.extension) || typeof name.punctuation !== 'string' ||
      typeof name.high !== 'string' || [...name.high].length !== 128 || !Array.isArray(name.devices))
    wrong.push('the rule of a DOS file name');
  if (!isCount(told.largestFile) || told.largestFile === 0) wrong.push('the largest file');
  if (wrong.length) throw new Error(`the page and the program differ: ${wrong.join(', ')}`);
  return {
    kinds: Object.freeze({ ...told.kinds }),
    buttons: Object.freeze({ ...told.buttons }),
    modifiers: Object.freeze({ ...told.modifiers }),
    largestFile: told.largestFile,
    ...dosNameRule(name),
  };
}

// A DOS name holds letters and digits, the punctuation DOS allows, and the characters of code
// page 437 from 0x80 (each one byte on the PC, so each counts one); DOS upper-cases only the
// letters A to Z. The device names are DOS's own, whatever the extension.
function dosNameRule({ base, extension, punctuation, high, devices }) {
  const char = `[A-Z0-9${escape(punctuation)}${escape(high)}]`;
  const pattern = new RegExp(`^${char}{1,${base}}(\\.${char}{0,${extension}})?$`, 'u');
  const upper = (text) => text.replace(/[a-z]+/g, (letters) => letters.toUpperCase());
  const isDevice = (text) => devices.includes(text.split('.')[0]);
  // Why `text` is no name for a file on the PC's drives, or '' when it is one.
  const whyNotDosName = (text) => {
    const name = upper(text);
    if (!pattern.test(name)) {
      const strange = [...name].filter((c) => !new RegExp(char, 'u').test(c) && c !== '.');
      return strange.length
        ? `${text}: the PC has no character ${[...new Set(strange)].join(' ')}`
        : `${text}: not a DOS file name (8 + 3 characters)`;
    }
    return isDevice(name) ? `${text}: a name DOS keeps for a device` : '';
  };
  return {
    // The DOS name `text` gives (upper case), or null.
    dosName: (text) => (whyNotDosName(text) ? null : upper(text)),
    whyNotDosName,
    // True when `name` (upper case) names a file on the PC's drives.
    isDosName: (text) => upper(text) === text && !whyNotDosName(text),
  };
}
