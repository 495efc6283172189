//! Generic parameters and where clauses: read, rewritten and written in the forms an impl needs.

use super::cursor::{block, flatten_none, split_commas, starts_lone_eq, AngleDepth, Cursor};
use super::quote::{punct, ToTokens};
use super::tokens::{is_punct, Delimiter, Ident, Punct, Spacing, Span, TokenStream, TokenTree};

/// The generic parameters of an item, `<...>`, and its where clause.
#[derive(Clone, Default)]
pub(crate) struct Generics {
    lt: Option<Punct>,
    pub(crate) params: Vec<GenericParam>,
    gt: Option<Punct>,
    pub(crate) where_clause: Option<WhereClause>,
}

/// Which kind of parameter a generic parameter is.
#[derive(Clone, Copy, PartialEq, Eq)]
pub(crate) enum ParamKind {
    Lifetime,
    Type,
    Const,
}

/// One generic parameter: `'a: 'b`, `T: Bound = Default` or `const N: usize = 3`.
#[derive(Clone)]
pub(crate) struct GenericParam {
    attrs: TokenStream,
    pub(crate) kind: ParamKind,
    const_token: Option<Ident>,
    /// `'a` or the identifier.
    name: TokenStream,
    /// The identifier, without the apostrophe of a lifetime.
    pub(crate) ident: Ident,
    colon: Option<Punct>,
    /// The bounds, or the type of a const parameter.
    pub(crate) bounds: TokenStream,
    eq: Option<Punct>,
    pub(crate) default: TokenStream,
    comma: Option<Punct>,
}

/// `where` and its predicates, each with the comma after it.
#[derive(Clone)]
pub(crate) struct WhereClause {
    where_token: Ident,
    pub(crate) predicates: Vec<(TokenStream, Option<Punct>)>,
}

/// How much of each parameter is written.
#[derive(Clone, Copy, PartialEq, Eq)]
enum Form {
    /// As declared, defaults included.
    Full,
    /// As an impl declares them: without defaults.
    Impl,
    /// As arguments: the names alone.
    Arguments,
}

impl Generics {
    /// Reads `<...>`, if the cursor starts with it; no where clause.
    pub(crate) fn read(cursor: &mut Cursor<'_>) -> Self {
        let Some(TokenTree::Punct(lt)) = cursor.peek().filter(|token| is_punct(Some(token), '<'))
        else {
            return Self::default();
        };
        let rest = cursor.rest();
        let mut depth = AngleDepth::default();
        let mut close = rest.len();
        for index in 0..rest.len() {
            depth.step(
                index.checked_sub(1).map(|previous| &rest[previous]),
                &rest[index],
            );
            if depth.is_zero() {
                close = index;
                break;
            }
        }
        let inner = &rest[1..close.max(1)];
        let gt = match rest.get(close) {
            Some(TokenTree::Punct(gt)) => Some(gt.clone()),
            _ => None,
        };
        cursor.advance(close + 1);
        let mut params = Vec::new();
        for (tokens, comma) in split_commas(inner) {
            params.push(GenericParam::read(tokens, comma.cloned()));
        }
        Self {
            lt: Some(lt.clone()),
            params,
            gt,
            where_clause: None,
        }
    }

    /// Reads the where clause that the cursor starts with, if any: the tokens before the
    /// first top-level brace group or `;`.
    pub(crate) fn read_where(&mut self, cursor: &mut Cursor<'_>) {
        let Some(where_token) = cursor.eat_keyword("where") else {
            return;
        };
        let tokens =
            cursor.until(&|rest| block(rest.first()).is_some() || is_punct(rest.first(), ';'));
        let mut predicates = Vec::new();
        for (tokens, comma) in split_commas(tokens) {
            // Where the compiler removed a predicate with a `#[cfg]`, it leaves its comma.
            if !tokens.is_empty() {
                predicates.push((TokenStream::from(tokens), comma.cloned()));
            }
        }
        self.where_clause = Some(WhereClause {
            where_token: where_token.clone(),
            predicates,
        });
    }

    /// The parameters as an impl declares them, `<'a, T: Bound, const N: usize>`.
    pub(crate) fn impl_generics(&self) -> TokenStream {
        self.written(Form::Impl)
    }

    /// The parameters as arguments, `<'a, T, N>`.
    pub(crate) fn ty_generics(&self) -> TokenStream {
        self.written(Form::Arguments)
    }

    /// The where clause, or nothing.
    pub(crate) fn where_tokens(&self) -> TokenStream {
        self.where_clause.to_token_stream()
    }

    /// Inserts `'name` as the first parameter.
    pub(crate) fn insert_lifetime(&mut self, lifetime: &TokenStream) {
        let Some(TokenTree::Ident(ident)) = lifetime.trees().last() else {
            panic!("internal error: a lifetime without its name");
        };
        let ident = ident.clone();
        let comma = (!self.params.is_empty()).then(|| Punct::new(',', Spacing::Alone));
        self.params.insert(
            0,
            GenericParam {
                attrs: TokenStream::new(),
                kind: ParamKind::Lifetime,
                const_token: None,
                name: lifetime.clone(),
                ident,
                colon: None,
                bounds: TokenStream::new(),
                eq: None,
                default: TokenStream::new(),
                comma,
            },
        );
        self.lt.get_or_insert(Punct::new('<', Spacing::Alone));
        self.gt.get_or_insert(Punct::new('>', Spacing::Alone));
    }

    /// A copy with every bound, type, default and predicate replaced by what `rewrite` makes
    /// of it, where it makes anything.
    pub(crate) fn rewritten(&self, rewrite: &dyn Fn(&TokenStream) -> Option<TokenStream>) -> Self {
        let mut generics = self.clone();
        for param in &mut generics.params {
            rewrite_run(&mut param.bounds, rewrite);
            rewrite_run(&mut param.default, rewrite);
        }
        if let Some(where_clause) = &mut generics.where_clause {
            for (predicate, _) in &mut where_clause.predicates {
                rewrite_run(predicate, rewrite);
            }
        }
        generics
    }

    /// Lifetimes first, then the other parameters, each with its comma, as the compiler
    /// requires them whatever order they were written in.
    fn written(&self, form: Form) -> TokenStream {
        let mut tokens = TokenStream::new();
        if self.params.is_empty() {
            return tokens;
        }
        let angle = |ch, given: &Option<Punct>| {
            given
                .clone()
                .unwrap_or_else(|| Punct::new(ch, Spacing::Alone))
        };
        angle('<', &self.lt).to_tokens(&mut tokens);
        let mut trailing_or_empty = true;
        for param in &self.params {
            if param.kind != ParamKind::Lifetime {
                continue;
            }
            param.write(form, &mut tokens);
            param.comma.to_tokens(&mut tokens);
            trailing_or_empty = param.comma.is_some();
        }
        for param in &self.params {
            if param.kind == ParamKind::Lifetime {
                continue;
            }
            if !trailing_or_empty {
                Punct::new(',', Spacing::Alone).to_tokens(&mut tokens);
                trailing_or_empty = true;
            }
            param.write(form, &mut tokens);
            param.comma.to_tokens(&mut tokens);
        }
        angle('>', &self.gt).to_tokens(&mut tokens);
        tokens
    }
}

/// Replaces `run` with what `rewrite` makes of it, where it makes anything.
fn rewrite_run(run: &mut TokenStream, rewrite: &dyn Fn(&TokenStream) -> Option<TokenStream>) {
    if let Some(rewritten) = rewrite(run) {
        *run = rewritten;
    }
}

impl ToTokens for Generics {
    /// The parameters as declared, defaults included; the where clause is written apart.
    fn to_tokens(&self, tokens: &mut TokenStream) {
        tokens.append_owned(self.written(Form::Full));
    }
}

impl GenericParam {
    /// Reads one parameter from its tokens, the comma after it excluded.
    fn read(tokens: &[TokenTree], comma: Option<Punct>) -> Self {
        let mut cursor = Cursor::new(tokens, Span::call_site());
        let mut attrs = TokenStream::new();
        while let (Some(pound @ TokenTree::Punct(p)), Some(group @ TokenTree::Group(_))) =
            (cursor.peek(), cursor.peek_nth(1))
        {
            if p.as_char() != '#' {
                break;
            }
            attrs.push(pound.clone());
            attrs.push(group.clone());
            cursor.advance(2);
        }
        // A `macro_rules!` lifetime fragment arrives in a group without delimiters.
        let opened: Vec<TokenTree>;
        if let Some(TokenTree::Group(group)) = cursor.peek() {
            if group.delimiter() == Delimiter::None {
                let mut trees = flatten_none(group.trees()).into_owned();
                trees.extend_from_slice(&cursor.rest()[1..]);
                opened = trees;
                cursor = Cursor::new(&opened, Span::call_site());
            }
        }
        let const_token = cursor.eat_keyword("const").cloned();
        let (kind, name) = if let Some(apostrophe) = cursor.eat_punct('\'') {
            (
                ParamKind::Lifetime,
                vec![TokenTree::Punct(apostrophe.clone())],
            )
        } else if const_token.is_some() {
            (ParamKind::Const, Vec::new())
        } else {
            (ParamKind::Type, Vec::new())
        };
        let ident = cursor
            .eat_ident()
            .cloned()
            .expect("internal error: a generic parameter without a name");
        let mut name = TokenStream::from(name);
        name.push(TokenTree::Ident(ident.clone()));
        let colon = cursor.eat_punct(':').cloned();
        let bounds = TokenStream::from(cursor.until(&starts_lone_eq));
        let eq = cursor.eat_punct('=').cloned();
        let default = TokenStream::from(cursor.rest());
        Self {
            attrs,
            kind,
            const_token,
            name,
            ident,
            colon,
            bounds,
            eq,
            default,
            comma,
        }
    }

    /// Writes the parameter in `form`, without its comma.
    fn write(&self, form: Form, tokens: &mut TokenStream) {
        if form == Form::Arguments {
            if self.kind == ParamKind::Lifetime {
                self.name.to_tokens(tokens);
            } else {
                self.ident.to_tokens(tokens);
            }
            return;
        }
        self.attrs.to_tokens(tokens);
        self.const_token.to_tokens(tokens);
        self.name.to_tokens(tokens);
        if self.kind == ParamKind::Const || !self.bounds.is_empty() {
            let colon = self
                .colon
                .clone()
                .unwrap_or_else(|| Punct::new(':', Spacing::Alone));
            colon.to_tokens(tokens);
            self.bounds.to_tokens(tokens);
        }
        if form == Form::Full && !self.default.is_empty() {
            let eq = self
                .eq
                .clone()
                .unwrap_or_else(|| punct('=', Spacing::Alone, Span::call_site()));
            eq.to_tokens(tokens);
            self.default.to_tokens(tokens);
        }
    }
}

impl WhereClause {
    /// An empty where clause.
    pub(crate) fn empty() -> Self {
        Self {
            where_token: Ident::new("where", Span::call_site()),
            predicates: Vec::new(),
        }
    }

    /// Appends `predicate`, with a comma before it where the last predicate has none.
    pub(crate) fn push(&mut self, predicate: TokenStream) {
        if let Some((_, comma @ None)) = self.predicates.last_mut() {
            *comma = Some(Punct::new(',', Spacing::Alone));
        }
        self.predicates.push((predicate, None));
    }

    /// Whether the last predicate has a comma after it, or there is none.
    pub(crate) fn empty_or_trailing(&self) -> bool {
        self.predicates
            .last()
            .is_none_or(|(_, comma)| comma.is_some())
    }

    /// The `where` keyword.
    pub(crate) fn where_token(&self) -> &Ident {
        &self.where_token
    }

    /// The predicates with their commas, without `where`.
    pub(crate) fn predicate_tokens(&self) -> TokenStream {
        let mut tokens = TokenStream::new();
        for (predicate, comma) in &self.predicates {
            predicate.to_tokens(&mut tokens);
            comma.to_tokens(&mut tokens);
        }
        tokens
    }
}

impl ToTokens for WhereClause {
    /// Nothing for a clause without predicates.
    fn to_tokens(&self, tokens: &mut TokenStream) {
        if !self.predicates.is_empty() {
            self.where_token.to_tokens(tokens);
            self.predicate_tokens().to_tokens(tokens);
        }
    }
}

#[cfg(test)]
mod tests {
    use crate::syntax::{spaced, Item, TokenStream, TokenTree};

    #[test]
    fn where_predicates() {
        let cases = [
            ("struct S<T> where T: Copy { f: T }", "where T : Copy"),
            (
                "struct S<T>(T) where T: Copy, for<'a> &'a T: Clone,;",
                "where T : Copy , for < ' a > & ' a T : Clone ,",
            ),
            // As the compiler hands on `where #[cfg(no)] T: Copy, U: Clone`.
            (
                "struct S<T, U> where , U: Clone, { f: (T, U) }",
                "where U : Clone ,",
            ),
            ("struct S<T> where , { f: T }", ""),
            // The braces of a macro call in a type are no body; those after `-> !` are.
            (
                "struct S<T> where m! { T }: Copy, T: Tr<m!{}> { f: T }",
                "where m ! { T } : Copy , T : Tr < m ! {  } >",
            ),
            (
                "struct S<T>(T) where m!{T}: Copy;",
                "where m ! { T } : Copy",
            ),
            (
                "enum E<T> where m!{T}: Copy { A(T) }",
                "where m ! { T } : Copy",
            ),
            (
                "struct S<T> where T: Fn() -> ! { f: T }",
                "where T : Fn (  ) - > !",
            ),
        ];
        for (source, expected) in cases {
            let tokens: TokenStream = source.parse().expect("test items lex");
            let tokens: Vec<TokenTree> = tokens.into_iter().collect();
            let item = Item::read(&tokens).expect("test items are structs");
            assert_eq!(
                spaced(item.generics.where_tokens()),
                expected,
                "for `{source}`"
            );
        }
    }
}
