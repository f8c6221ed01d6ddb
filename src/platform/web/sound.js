// The game's script: its sound, through WebAudio. The context is made once the first frame is
// drawn and let run only in answer to a press; the game's two sounds are kept as buffers.

Object.assign(Module.plok, {
  audio: null,        // the AudioContext, made once the first frame is drawn
  audioStalled: null, // the context, where it runs with its clock stopped
  resuming: null,     // its resume() while one is under way
  buffers: new Map(), // the game's sounds by name, ready to play
  playing: null,      // the buffer source that sounds now

  // Whether the sound device is held: the context runs.
  audioRunning() { return !!this.audio && this.audio.state === "running"; },

  // Browsers let sound start only in answer to a gesture. Asked while handling one, the context
  // runs at once; asked at any other moment, some (Firefox) leave the request pending until the
  // page is gone. So it is asked once at a time, and only while a gesture is being handled where
  // the browser can tell (navigator.userActivation); a press that did not count asks again.
  // Which events count differs: a mouse press is one, but a touch only as the finger lifts
  // (pointerup, touchend), so a touch's first sound starts then. Safari's context can also be
  // "interrupted" (a call, an app switch, a locked screen), and comes back the same way.
  //
  // Safari's context can come back "running" with its clock stopped, silent for good: after a
  // resume the clock is looked at again a quarter of a second later, and a context whose clock
  // has not moved is replaced by a new one at the next press (a press lets a new one run at
  // once). The decoded sounds are kept: a buffer plays in any context.
  resumeAudio() {
    if (this.audio && this.audioStalled && (!navigator.userActivation || navigator.userActivation.isActive)) {
      const stalled = this.audio;
      this.stop();
      this.audio = this.audioStalled = null;
      stalled.close().catch(() => {});
      this.startAudio();
    }
    const audio = this.audio;
    if (!audio || (audio.state !== "suspended" && audio.state !== "interrupted") || this.resuming) return;
    if (navigator.userActivation && !navigator.userActivation.isActive) return;
    this.resuming = audio.resume().then(() => {
      const clock = audio.currentTime, asked = performance.now();
      const look = () => {
        if (this.audio !== audio || audio.state !== "running") return;
        if (audio.currentTime !== clock) return;
        if (performance.now() - asked >= 250) this.audioStalled = audio; else setTimeout(look, 50);
      };
      setTimeout(look, 50);
    }).catch(() => {}).finally(() => { this.resuming = null; });
  },

  // The context's outputLatency and baseLatency are never read: in Firefox with PulseAudio, reading
  // them while a sound plays can deadlock the page's process with the audio process for good.
  startAudio() {
    if (this.audio) return;
    try {
      const Context = window.AudioContext || window.webkitAudioContext;
      // "interactive": the shortest output buffer the browser will give (the default where set).
      this.audio = Context ? new Context({latencyHint: "interactive"}) : null;
    } catch (e) {
      this.audio = null;  // no sound device or no WebAudio: the game plays on silently
    }
  },

  // Keeps a sound the game computed (16-bit mono samples, an Int16Array) as a buffer ready to
  // play: a buffer plays in any context, the one made later to replace a stalled one too.
  keepTone(name, samples, rate) {
    if (!this.audio) return;
    const buffer = this.audio.createBuffer(1, samples.length, rate), out = buffer.getChannelData(0);
    for (let i = 0; i < samples.length; ++i) out[i] = samples[i] / 32768;
    this.buffers.set(name, buffer);
  },

  // Plays a kept sound; a sound still playing is cut off. False for a sound the page does not
  // have, or (noStop) while another plays.
  play(name, noStop) {
    if (!this.audio) return true;
    const buffer = this.buffers.get(name);
    if (!buffer || (noStop && this.playing)) return false;
    this.stop();
    const source = this.audio.createBufferSource();
    source.buffer = buffer;
    source.connect(this.audio.destination);
    source.onended = () => { if (this.playing === source) this.playing = null; };
    this.playing = source;
    source.start();
    return true;
  },

  stop() {
    if (!this.playing) return;
    const source = this.playing;
    this.playing = null;
    try { source.stop(); } catch (e) { /* already ended */ }
  },
});
plokStart.stopHooks.push(() => Module.plok.stop());
// Hidden, the page lets the sound device sleep; the next press wakes it.
document.addEventListener("visibilitychange", () => {
  const plok = Module.plok;
  if (document.visibilityState === "hidden" && plok.audioRunning()) {
    plok.stop();
    plok.audio.suspend().catch(() => {});
  }
});
