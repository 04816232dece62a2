// The food plan: crop library, household needs, the plan, its calendar and
// the growth of its plantings. Pure but for the calendar download.
export { CROPS, CROP_BY_ID, cropOf, SOURCES, PLAN_SOURCES, ROLE_LABEL, isTender, SET_OUT } from './crops.js';
export {
  householdNeeds, personNeeds, energy, readPerson, readPeople, newPerson, personId, ACTIVITIES, ACTIVITY_LABEL, LIMITS, LB_PER_KG, CM_PER_IN,
} from './needs.js';
export {
  foodPlan, cropDates, gardenCrops, sunNeed, readShare, SHARE, METHODS, WHY_LABEL, BED_FT2, NO_BAGS, layoutText, yieldOf, yieldLb, lbPerFt2, bagsFor, plantsIn, areaOf, rowSpacing,
} from './plan.js';
export { gardenCalendar, downloadGardenCalendar, plantingEvents, nextDate, range } from './calendar.js';
export { growthStage, KEEPS_BEARING, OUTLIVE_FROST } from './growth.js';
export { frostOf } from '../seasons/frost.js';
