// The page's one line of news: what went wrong with the files, or nothing.
const message = document.getElementById('message');

export function say(text) {
  message.textContent = text;
}
