// Test oracle of the word forms: reads words (one a line, as the text writes them), writes each with the
// lemmas an independent dictionary (OpenCorpora's, through the package "az") gives for it,
// each with its class: NOUN, NAME, VERB (with its gerunds), ADJ (with its comparatives), or
// OWN for participles (words of their own here). A lemma the dictionary guessed, for a word it
// does not list, is marked with "?". Usage: node forms-oracle.js NODE_MODULES IN OUT
const fs = require('fs');
const path = require('path');
const [modules, input, output] = process.argv.slice(2);
const Az = require(path.join(modules, 'az'));
Az.Morph.init(path.join(modules, 'az', 'dicts'), function (err) {
  if (err) { console.error(String(err)); process.exit(1); }
  const out = [];
  for (const word of fs.readFileSync(input, 'utf8').split('\n')) {
    if (!word) continue;
    let parses = Az.Morph(word, { typos: 0, stutter: 0 });
    const known = parses.filter(p => p.constructor.name === 'DictionaryParse');
    const guessed = !known.length;
    parses = guessed ? parses.slice(0, 1) : known;
    const lemmas = new Set();
    for (const p of parses) {
      if (p.tag.Abbr || p.tag.Init) continue;
      const pos = String(p.tag.POS);
      let cls = null;
      if (pos === 'NOUN') cls = (p.tag.Name || p.tag.Surn || p.tag.Patr || p.tag.Geox || p.tag.Orgn || /^[А-ЯЁ]/.test(word)) ? 'NAME' : 'NOUN';
      else if (pos === 'VERB' || pos === 'INFN' || pos === 'GRND') cls = 'VERB';
      else if (pos === 'ADJF' || pos === 'ADJS' || pos === 'COMP') cls = 'ADJ';
      else if (pos === 'PRTF' || pos === 'PRTS') cls = 'OWN';
      if (!cls) continue;
      const lemma = cls === 'OWN' ? word.toLowerCase() : p.normalize().word;
      lemmas.add(lemma.replace(/ё/g, 'е') + '/' + cls + (guessed ? '?' : ''));
    }
    out.push(word.toLowerCase().replace(/ё/g, 'е') + '\t' + [...lemmas].join(' '));
  }
  fs.writeFileSync(output, out.join('\n') + '\n');
});
