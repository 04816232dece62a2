// The questionnaire's pure side: steps, answers, matching and place search.
export * from './tables.js';
export * from './answers.js';
export * from './steps.js';
export * from './match.js';
export * from './places.js';
