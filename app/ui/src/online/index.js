// The online client that every page needing the maker's service uses.
export {
  apiRequest, designsRequest, onlineEnabled, pathPart, serviceBase, ApiError, SIGN_IN_AGAIN, UNREACHABLE,
} from './client.js';
export { currentSession, onSessionChange, setSession, signOut } from './session.js';
export {
  signIn, register, requestPasswordReset, loadAccount, saveAccount, currentAccount, onAccountChange,
} from './account.js';
export { openSignIn, requireSignIn } from './signin.js';
export { avatarElement } from './avatar.js';
