// The PC's speaker: the bell as a short square tone, once the user has acted on the page
// (browsers allow no sound before).
export class Speaker {
  constructor() {
    this.audio = null;
  }

  bell() {
    try {
      this.audio = this.audio || new AudioContext();
      if (this.audio.state !== 'running') return;
      const tone = this.audio.createOscillator(), gain = this.audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 800;
      gain.gain.value = 0.05;
      tone.connect(gain).connect(this.audio.destination);
      tone.start();
      tone.stop(this.audio.currentTime + 0.12);
    } catch {
      // a page without sound
    }
  }

  // The user has acted: sound may start now.
  wake() {
    if (this.audio && this.audio.state === 'suspended') this.audio.resume().catch(() => {});
  }
}
