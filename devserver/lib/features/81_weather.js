'use strict';
// The weather: the server's forecast for a position ("GET /api/weather/forecast"),
// the persona's weather summary and its morning routine, and on the second
// origin the two public reverse-geocoding services the client names places
// with ("/v1/reverse" in the style of Open-Meteo, "/reverse" in the style of
// Nominatim). Tests shape every answer through the "weather" control.
const { badRequest } = require('../http_errors');

function defaultGeocoding() {
  return {
    // Open-Meteo's answer, or {status} for a failure.
    openMeteo: {
      results: [
        { name: 'Szeged', feature_code: 'PPLA', country_code: 'hu', admin2: 'Szegedi járás' },
      ],
    },
    // Nominatim's answers by zoom ("13", "10", "3"); absent zooms answer 404.
    nominatim: {
      13: { address: { town: 'Szeged', country_code: 'hu' }, name: 'Szeged' },
      10: { address: { city: 'Szeged', country_code: 'hu' }, name: 'Szeged' },
      3: { address: { country: 'Magyarország', country_code: 'hu' }, name: 'Magyarország' },
    },
  };
}

function defaultForecast() {
  return {
    source: 'openmeteo',
    // Absent: the time of the request.
    fetchedAt: null,
    manualRefreshAllowedAt: null,
    temperatureF: 51.5,
    weatherCode: 2,
    // Quarter-hour points only when asked with include15min=true.
    quarterHourly: true,
    // Answer a body without a usable snapshot.
    badBody: false,
  };
}

function register(ctx) {
  const { api, state } = ctx;
  let forecast = defaultForecast();
  let geocoding = defaultGeocoding();
  state.resetHooks.push(() => {
    forecast = defaultForecast();
    geocoding = defaultGeocoding();
  });

  api.get('/weather/forecast', (req, res) => {
    const lat = Number(req.query.lat);
    const lon = Number(req.query.lon);
    if (!Number.isFinite(lat) || !Number.isFinite(lon)) throw badRequest('"lat" and "lon" must be numbers');
    if (forecast.badBody) return res.json({ snapshot: { temperatureF: forecast.temperatureF } });
    const now = new Date();
    const hour = (h) => new Date(Date.UTC(now.getUTCFullYear(), now.getUTCMonth(), now.getUTCDate(), h)).toISOString();
    const hourly = [];
    for (let h = now.getUTCHours() + 1; h < 24; h++)
      hourly.push({ time: hour(h), temperatureF: 50 + (h % 5), feelsLikeF: 48 + (h % 5), weatherCode: 2, isDay: h >= 6 && h < 18 });
    const daily = [];
    for (let d = 0; d < 8; d++) {
      const day = new Date(Date.UTC(now.getUTCFullYear(), now.getUTCMonth(), now.getUTCDate() + d));
      daily.push({ date: day.toISOString().slice(0, 10), highF: 55 + d, lowF: 40 + d, weatherCode: d % 2 ? 3 : 61, precipitationProbability: 10 * d });
    }
    const body = {
      snapshot: {
        temperatureF: forecast.temperatureF,
        feelsLikeF: forecast.temperatureF - 3,
        fetchedAt: forecast.fetchedAt || now.toISOString(),
        weatherCode: forecast.weatherCode,
        humidity: 71,
        windSpeed: 14.5,
        pressure: 1013,
        isDay: true,
      },
      source: forecast.source,
      hourlyRestOfToday: hourly,
      hourlyNext24: hourly,
      dailyForecast: daily,
    };
    if (forecast.manualRefreshAllowedAt) body.manualRefreshAllowedAt = forecast.manualRefreshAllowedAt;
    if (req.query.include15min === 'true' && forecast.quarterHourly) {
      body.quarterHourly = [0, 15, 30, 45].map((m) => ({
        time: new Date(now.getTime() + m * 60000).toISOString(),
        temperatureF: 51 + m / 15,
        feelsLikeF: 49 + m / 15,
        weatherCode: 2,
        isDay: true,
      }));
    }
    res.json(body);
  });

  api.post('/users/me/nivora-location/weather', (req, res) => {
    const b = req.body || {};
    if (typeof b.currentF !== 'number') throw badRequest('"currentF" must be a number');
    res.json({ ok: true });
  });

  api.post('/nivora/routines/morning', (req, res) => {
    const b = req.body || {};
    if (typeof b.localDate !== 'string' || !/^\d{4}-\d{2}-\d{2}$/.test(b.localDate))
      throw badRequest('"localDate" must be a date');
    if (!Number.isInteger(b.localHour) || b.localHour < 0 || b.localHour > 23)
      throw badRequest('"localHour" must be an hour');
    res.json({ ok: true, queued: true });
  });

  const o2 = ctx.origin2.router;
  const answer = (res, given) => {
    if (given && typeof given.status === 'number') return res.status(given.status).json({ error: 'failed' });
    res.json(given);
  };
  o2.get('/v1/reverse', (_req, res) => answer(res, geocoding.openMeteo));
  o2.get('/reverse', (req, res) => {
    const given = geocoding.nominatim[String(req.query.zoom)];
    if (given === undefined) return res.status(404).json({ error: 'Unable to geocode' });
    answer(res, given);
  });

  if (!ctx.controls) return;
  ctx.testRouter.post('/weather', (req, res) => {
    const b = req.body || {};
    if (b.forecast && typeof b.forecast === 'object') Object.assign(forecast, b.forecast);
    if ('openMeteo' in b) geocoding.openMeteo = b.openMeteo;
    if (b.nominatim && typeof b.nominatim === 'object') geocoding.nominatim = b.nominatim;
    res.json({ ok: true, forecast, geocoding });
  });
}

module.exports = { register };
