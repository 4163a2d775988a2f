'use strict';
// The cats' health records behind "/api/kelvix/", as the server forwards them
// from the pet-health service: the feature status, the kittens (each seeded
// kitten spells its photo, microchip, passport and blood-test count with
// other keys), a kitten's detail with weigh-ins, vaccinations (inline for
// some kittens, only by their own route for the others), blood panels with
// categories, sub-parameters and both reference sets, the assistant's
// interpretations and weekly summaries, daily activity with weather, events,
// notes, the weight changes of the home card, new weigh-ins and a health
// report PDF. Kitten photos live on the second origin, as on the real
// pet-health service. The collar pet's own picture is served here to bearer
// requests only. In test mode the state can be replaced.
const { badRequest, HttpError } = require('../http_errors');

const PDF = Buffer.from(
  '%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n' +
    '2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n' +
    '3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\n' +
    'trailer<</Root 1 0 R>>\n%%EOF\n',
  'latin1',
);

const param = (code, name, category, unit, ref, ref2, sortOrder, nameGr) => ({
  code, name, nameGr: nameGr || null, category, unit,
  catRefMin: ref[0], catRefMax: ref[1], cat2RefMin: ref2 ? ref2[0] : null, cat2RefMax: ref2 ? ref2[1] : null, sortOrder,
});

function seedPanels() {
  return {
    'bt-mici-1': {
      id: 'bt-mici-1', testDate: '2026-03-02', labName: 'Kisállat Labor', labNo: 'L-2231', notes: 'Fasting sample', ocrMethod: 'manual',
      testResults: [
        { flag: 'NORMAL', value: 38.5, unit: '%', parameter: param('HCT', 'Hematocrit', 'HEMATOLOGY', '%', [30, 45], [28, 47], 1, 'Hematokrit') },
        { flag: 'HIGH', value: 19.8, parameter: param('WBC', 'White blood cells', 'HEMATOLOGY', '10^9/L', [5.5, 19.5], null, 2) },
        { flag: 'NORMAL', value: 12.1, parameter: param('NEU', '↳ Neutrophils', 'HEMATOLOGY', '10^9/L', [2.5, 12.5], null, 3) },
        { flag: 'LOW', value: 0.6, valueText: '< 0.7', parameter: param('CREA', 'Creatinine', 'CHEMISTRY', 'mg/dL', [0.8, 2.4], [0.6, 2.0], 4) },
        { flag: null, value: null, valueText: 'negative', unit: null, parameter: null },
      ],
      _count: { testResults: 5 },
    },
    'bt-mici-2': {
      id: 'bt-mici-2', testDate: '2026-06-10', labName: 'Kisállat Labor',
      testResults: [
        { flag: 'NORMAL', value: 36.0, parameter: param('HCT', 'Hematocrit', 'HEMATOLOGY', '%', [30, 45], [28, 47], 1) },
        { flag: 'NORMAL', value: 1.4, parameter: param('CREA', 'Creatinine', 'CHEMISTRY', 'mg/dL', [0.8, 2.4], null, 4) },
      ],
      _count: { testResults: 2 },
    },
    'bt-mici-3': {
      id: 'bt-mici-3', testDate: '2026-09-01', labName: null,
      testResults: [{ flag: 'HIGH', value: 9.1, parameter: param('GLU', 'Glucose', 'CHEMISTRY', 'mmol/L', [3.9, 8.3], null, 5) }],
    },
    'bt-cirmi-1': {
      id: 'bt-cirmi-1', testDate: '2026-04-20', labName: 'VetLab',
      testResults: [{ flag: 'NORMAL', value: 7.2, parameter: param('TP', 'Total protein', 'CHEMISTRY', 'g/dL', [5.7, 8.9], null, 1) }],
      _count: { testResults: 1 },
    },
  };
}

const weekly = (weekKey, start, end, en, hu) => ({
  weekKey, reportPeriodStart: start, reportPeriodEnd: end, generatedAt: `${end}T18:00:00.000Z`, generatedBy: 'nivora', en, hu,
});

function seedKittens() {
  const summaryMici = [
    weekly('2026-W50', '2026-12-07', '2026-12-13', 'Mici kept her weight and walked a little more than last week.', 'Mici megtartotta a súlyát, és kicsit többet sétált, mint a múlt héten.'),
    weekly('2026-W49', '2026-11-30', '2026-12-06', 'A calm week for Mici.', 'Nyugodt hét volt Mici számára.'),
  ];
  return [
    {
      // Every first key: absolute photo URL (with the doubled uploads path
      // the service sometimes sends), microchip and passport under their own
      // names, the count given outright, vaccinations inline.
      inline: true,
      detail: {
        id: 'k-mici', name: 'Mici', species: 'cat', breed: 'European Shorthair', sex: 'FEMALE',
        birthDate: '2023-04-12', adoptionDate: '2023-07-01', origin: 'Shelter', notes: 'Loves the sofa',
        profileImageUrl: 'ORIGIN2/api/uploads/uploads/kittens/mici.png',
        microchipLocation: 'left shoulder', microchipImplantDate: '2023-07-10',
        microchipNumber: '900123000000001', passportNumber: 'HU-PASS-0001',
        bloodTestCount: 3,
        healthSummary: summaryMici[0],
        weightRecords: [
          { id: 'w-mici-1', date: '2026-11-01', weightGrams: 4000 },
          { id: 'w-mici-2', date: '2026-12-01', weightGrams: 4100 },
        ],
        vaccinations: [
          { id: 'v-mici-1', vaccineName: 'Rabies', vaccinationDate: '2026-02-01', vaccinationType: 'RABIES', validUntil: '2027-02-01' },
          { id: 'v-mici-2', vaccineName: 'Triple', vaccinationDate: '2025-11-15', validUntil: 20261115 },
        ],
        bloodTests: [
          { id: 'bt-mici-1', testDate: '2026-03-02', labName: 'Kisállat Labor', _count: { testResults: 5 } },
          { id: 'bt-mici-2', testDate: '2026-06-10', labName: 'Kisállat Labor', _count: { testResults: 2 } },
          { id: 'bt-mici-3', testDate: '2026-09-01', _count: { testResults: 1 } },
        ],
        dailyActivities: [
          { id: 'a-mici-1', activityDate: '2026-12-14', distanceMeters: 640, tempHighF: 41, tempLowF: 30.5, windMaxMph: 9, windGustMph: 17.5, rainMm: 0.4, weatherCode: 3 },
          { id: 'a-mici-2', activityDate: '2026-12-15', distanceMeters: 702.5, tempHighF: 39, tempLowF: 28, windMaxMph: 5, windGustMph: 8, rainMm: 0, weatherCode: 1 },
        ],
        events: [{ id: 'e-mici-1', title: 'Spayed', eventAt: '2023-09-02T09:00:00.000Z', description: 'No complications' }],
        noteItems: [{ id: 'n-mici-1', title: 'Diet', content: 'Wet food twice a day' }],
      },
      summaries: summaryMici,
    },
    {
      // The second keys: a photo path on the service, transponder and
      // passport under their older names, the count under "_count".
      inline: false,
      detail: {
        id: 'k-cirmi', name: 'Cirmi', species: 'cat', breed: 'Tabby', sex: 'MALE', birthDate: '2022-05-30',
        profileImageUrl: null, profileImagePath: '/uploads/kittens/cirmi.png',
        transponderLocation: 'neck', transponderDate: '2022-08-01',
        microchip: null, transponderNumber: '900123000000002', passportnr: 'HU-PASS-0002',
        _count: { bloodTests: 1 },
        weightRecords: [
          { id: 'w-cirmi-1', date: '2026-10-05', weightGrams: 5200 },
          { id: 'w-cirmi-2', date: '2026-12-05', weightGrams: 5140 },
        ],
        vaccinations: [
          { id: 'v-cirmi-1', vaccineName: 'Rabies', vaccinationDate: '2026-01-10', validUntil: '2027-01-10' },
        ],
        bloodTests: [{ id: 'bt-cirmi-1', testDate: '2026-04-20', labName: 'VetLab', _count: { testResults: 1 } }],
        dailyActivities: [],
        events: [],
        noteItems: [],
      },
      summaries: [weekly('2026-W50', '2026-12-07', '2026-12-13', 'Cirmi lost a little weight.', '')],
    },
    {
      // The last keys: no photo of its own (the collar pet's picture stands
      // in), "microchipDate", the count only from the list's length, no
      // vaccinations at all.
      inline: false,
      detail: {
        id: 'k-bogyo', name: ' bogyó ', species: 'cat', sex: 'FEMALE', birthDate: '2024-02-01',
        microchipDate: '2024-05-01', microchipNumber: null, microchip: '900123000000003',
        weightRecords: [{ id: 'w-bogyo-1', date: '2026-12-10', weightGrams: 3050 }],
        vaccinations: [],
        bloodTests: [],
        dailyActivities: [],
        events: [],
        noteItems: [],
      },
      summaries: [],
    },
  ];
}

function seedInterpretations() {
  return {
    'bt-mici-1': {
      wrapped: true,
      body: {
        testDate: '2026-03-02', generatedAt: '2026-03-03T08:00:00.000Z', generatedBy: 'nivora', pending: false,
        en: 'White cells are slightly high; creatinine is low. Worth a recheck.',
        hu: 'A fehérvérsejtszám kissé magas, a kreatinin alacsony. Érdemes újra megnézni.',
      },
    },
    'bt-mici-2': { wrapped: false, body: { pending: true, scheduledFor: '2026-12-20T08:00:00.000Z' } },
  };
}

const SENSITIVE_KEYS = {
  microchipNumber: ['microchipNumber', 'microchip', 'transponderNumber'],
  passportNumber: ['passportNumber', 'passportnr'],
};

function firstOf(obj, keys) {
  for (const k of keys) if (typeof obj[k] === 'string') return obj[k];
  return null;
}

function register(ctx) {
  const { api, state } = ctx;

  let k;
  const reset = () => {
    k = {
      enabled: true,
      access: new Set(['u-anna', 'u-bence']),
      kittens: seedKittens(),
      panels: seedPanels(),
      interpretations: seedInterpretations(),
      // A body served as it is instead of the kittens list, for shapes the
      // seed never has.
      kittensBody: null,
      // How the health report route answers: 'pdf' (the static PDF),
      // 'empty' (200 with no body) or 'fail' (500).
      report: 'pdf',
      nextWeightId: 1,
    };
  };
  reset();
  state.resetHooks.push(reset);

  // Absolute photo URLs point at the second origin, known once it listens.
  const withOrigin2 = (value) => {
    if (Array.isArray(value)) return value.map(withOrigin2);
    if (value && typeof value === 'object') {
      const out = {};
      for (const [key, v] of Object.entries(value)) out[key] = withOrigin2(v);
      return out;
    }
    if (typeof value === 'string' && value.startsWith('ORIGIN2/')) {
      return `http://127.0.0.1:${ctx.origin2Port}/${value.slice('ORIGIN2/'.length)}`;
    }
    return value;
  };

  const needAccess = (req) => {
    if (!k.enabled) throw new HttpError(403, 'Pet health is switched off');
    if (!k.access.has(req.user.id)) throw new HttpError(403, 'You may not see the health records');
  };
  const kittenOf = (req) => {
    needAccess(req);
    const kitten = k.kittens.find((x) => x.detail.id === req.params.kittenId);
    if (!kitten) throw new HttpError(404, 'Kitten not found');
    return kitten;
  };
  const listItem = (kitten) => {
    const { dailyActivities, events, noteItems, vaccinations, ...rest } = kitten.detail;
    return kitten.inline ? { ...rest, vaccinations } : rest;
  };

  api.get('/kelvix/status', (req, res) => {
    res.json({ enabled: k.enabled, access: k.enabled && k.access.has(req.user.id) });
  });

  api.get('/kelvix/kittens', (req, res) => {
    needAccess(req);
    if (k.kittensBody !== null) return res.json(withOrigin2(k.kittensBody));
    res.json({ kittens: withOrigin2(k.kittens.map(listItem)) });
  });

  api.get('/kelvix/kittens/:kittenId', (req, res) => {
    res.json(withOrigin2(kittenOf(req).detail));
  });

  api.get('/kelvix/kittens/:kittenId/vaccinations', (req, res) => {
    res.json(kittenOf(req).detail.vaccinations || []);
  });

  api.get('/kelvix/kittens/:kittenId/sensitive', (req, res) => {
    const kitten = kittenOf(req);
    if (req.user.role !== 'admin') throw new HttpError(403, 'Only administrators may see identity numbers');
    // Numbers kept apart from the record (as the service keeps them from
    // anyone but an administrator) win over the record's own.
    const apart = kitten.sensitive || {};
    res.json({
      microchipNumber: apart.microchipNumber ?? firstOf(kitten.detail, SENSITIVE_KEYS.microchipNumber),
      passportNumber: apart.passportNumber ?? firstOf(kitten.detail, SENSITIVE_KEYS.passportNumber),
    });
  });

  const panelOf = (req) => {
    const kitten = kittenOf(req);
    const known = (kitten.detail.bloodTests || []).some((t) => t.id === req.params.testId);
    const panel = k.panels[req.params.testId];
    if (!known || !panel) throw new HttpError(404, 'Blood test not found');
    return panel;
  };

  api.get('/kelvix/kittens/:kittenId/bloodtests/:testId', (req, res) => {
    res.json(panelOf(req));
  });

  api.get('/kelvix/kittens/:kittenId/bloodtests/:testId/interpretation', (req, res) => {
    panelOf(req);
    const found = k.interpretations[req.params.testId];
    if (!found) return res.json({ interpretation: null, pending: false });
    res.json(found.wrapped ? { interpretation: found.body } : found.body);
  });

  api.get('/kelvix/kittens/:kittenId/health-summaries', (req, res) => {
    const kitten = kittenOf(req);
    const limit = Number(req.query.limit);
    if (!Number.isInteger(limit) || limit < 1 || limit > 520) throw badRequest('"limit" must be a whole number from 1 to 520');
    res.json({ summaries: kitten.summaries.slice(0, limit) });
  });

  api.get('/kelvix/weight-diffs', (req, res) => {
    needAccess(req);
    const diffs = [];
    for (const kitten of k.kittens) {
      const records = [...(kitten.detail.weightRecords || [])].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
      if (records.length < 2) continue;
      const last = records[records.length - 1];
      const diffGrams = last.weightGrams - records[records.length - 2].weightGrams;
      diffs.push({
        patientId: kitten.detail.id,
        name: kitten.detail.name,
        profileImageUrl: kitten.detail.profileImageUrl || kitten.detail.profileImagePath || null,
        diffGrams,
        diffKg: diffGrams / 1000,
        lastWeightGrams: last.weightGrams,
        lastDate: last.date,
      });
    }
    res.json(withOrigin2({ diffs }));
  });

  api.post('/kelvix/kittens/:kittenId/weights', (req, res) => {
    const kitten = kittenOf(req);
    const grams = (req.body || {}).weightGrams;
    if (!Number.isInteger(grams) || grams < 1 || grams > 30000) throw badRequest('"weightGrams" must be a whole number of grams from 1 to 30000');
    const record = { id: `w-new-${k.nextWeightId++}`, date: new Date().toISOString(), weightGrams: grams };
    kitten.detail.weightRecords = [...(kitten.detail.weightRecords || []), record];
    res.status(201).json(record);
  });

  api.get('/kelvix/kittens/:kittenId/health-report.pdf', (req, res) => {
    kittenOf(req);
    if (req.query.locale !== 'en' && req.query.locale !== 'hu') throw badRequest('"locale" must be en or hu');
    // The asked locale is in the request log's query.
    if (k.report === 'fail') throw new HttpError(500, 'The report could not be made');
    if (k.report === 'empty') return res.type('application/pdf').send(Buffer.alloc(0));
    res.type('application/pdf').send(PDF);
  });

  // The collar pet's picture: a bearer request of a user who may see the pets
  // (the route sits behind the bearer check and takes no token in the query).
  api.get('/tractive/pets/:petId/avatar', (req, res) => {
    const pets = ctx.tractivePets ? ctx.tractivePets() : [];
    const pet = pets.find((p) => p.id === req.params.petId);
    if (!pet || (!pet.customAvatarUrl && !pet.tractiveProfilePictureId)) throw new HttpError(404, 'No picture');
    res.type('image/png').send(ctx.origin2.tilePng);
  });

  if (!ctx.controls) return;

  // Replaces parts of the state: {enabled?, access?: {userId: true|false},
  // kittens?: [{detail, inline?, summaries?, sensitive?: {microchipNumber?,
  // passportNumber?} (served only by "/sensitive")}], panels?: {testId: panel},
  // interpretations?: {testId: {wrapped, body}}, kittensBody?: any JSON or
  // null, report?: 'pdf'|'empty'|'fail'}.
  ctx.testRouter.post('/kelvix', (req, res) => {
    const b = req.body || {};
    if (b.enabled !== undefined) {
      if (typeof b.enabled !== 'boolean') throw badRequest('"enabled" must be a boolean');
      k.enabled = b.enabled;
    }
    if (b.access !== undefined) {
      for (const [userId, on] of Object.entries(b.access)) {
        if (on) k.access.add(userId);
        else k.access.delete(userId);
      }
    }
    if (b.kittens !== undefined) {
      if (!Array.isArray(b.kittens)) throw badRequest('"kittens" must be a list');
      k.kittens = b.kittens.map((x) => ({
        inline: x.inline === true, detail: x.detail, summaries: x.summaries || [], sensitive: x.sensitive || null,
      }));
    }
    if (b.panels !== undefined) Object.assign(k.panels, b.panels);
    if (b.interpretations !== undefined) Object.assign(k.interpretations, b.interpretations);
    if (b.kittensBody !== undefined) k.kittensBody = b.kittensBody;
    if (b.report !== undefined) {
      if (!['pdf', 'empty', 'fail'].includes(b.report)) throw badRequest('"report" must be pdf, empty or fail');
      k.report = b.report;
    }
    res.json({ ok: true });
  });
}

module.exports = { register };
