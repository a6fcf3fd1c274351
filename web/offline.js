// The page kept for starting with no network: the service worker the build writes
// (service_worker.js) keeps this build's files in the browser. When a newer build's worker
// takes over a page that was already kept, the page says that its next start is the new one.
import { say } from './message.js';

export async function keepForOffline() {
  // Absent where the browser offers no workers (a file:// page, some private windows).
  if (!('serviceWorker' in navigator)) return;
  const workers = navigator.serviceWorker;
  const keptBefore = workers.controller !== null;
  workers.addEventListener('controllerchange', () => {
    if (keptBefore) say('A new version of mme is kept in this browser: it starts when you reload the page.');
  });
  try {
    await workers.register('service_worker.js');
  } catch (e) {
    console.warn(`mme is not kept for starting with no network: ${e.message}`);
  }
}
