//! The typed view of a `#[pinned_drop]` impl: its header, its items and the signature of its methods.

use super::attr::Attribute;
use super::cursor::{
    block, flatten_none, is_keyword_text, split_commas, starts_path_sep, AngleDepth, Cursor,
};
use super::error::Result;
use super::generics::Generics;
use super::item::Visibility;
use super::quote::ToTokens;
use super::tokens::{
    is_keyword, is_keyword_among, is_punct, Delimiter, Group, Ident, Punct, Span, TokenStream,
    TokenTree,
};

/// An impl block.
pub(crate) struct ImplBlock {
    /// The outer attributes.
    pub(crate) attrs: Vec<Attribute>,
    pub(crate) unsafety: Option<Ident>,
    impl_token: Ident,
    /// The generics and the where clause.
    pub(crate) generics: Generics,
    /// The `!` of a negative impl.
    pub(crate) polarity: Option<Punct>,
    /// The trait path and `for`, for a trait impl.
    pub(crate) trait_: Option<(Vec<TokenTree>, Ident)>,
    /// The self type, out of any group without delimiters.
    pub(crate) self_ty: Vec<TokenTree>,
    brace: Group,
    pub(crate) inner_attrs: Vec<Attribute>,
    pub(crate) items: Vec<ImplItem>,
}

/// One item of an impl block.
pub(crate) enum ImplItem {
    Fn(Box<ImplItemFn>),
    /// An associated const: its tokens and name.
    Const(TokenStream, Ident),
    /// An associated type: its tokens and name.
    Type(TokenStream, Ident),
    /// Anything else: a macro call or a function without a body.
    Other(TokenStream),
}

/// A method with a body.
pub(crate) struct ImplItemFn {
    /// The outer attributes, then the inner ones of the body.
    pub(crate) attrs: Vec<Attribute>,
    pub(crate) vis: Visibility,
    defaultness: Option<Ident>,
    pub(crate) sig: Signature,
    brace: Group,
}

/// The signature of a function.
pub(crate) struct Signature {
    constness: Option<Ident>,
    pub(crate) asyncness: Option<Ident>,
    /// `unsafe` or `safe`.
    pub(crate) safety: Option<Ident>,
    /// `extern` and its ABI string.
    pub(crate) abi: TokenStream,
    pub(crate) fn_token: Ident,
    pub(crate) ident: Ident,
    /// The generics and the where clause.
    pub(crate) generics: Generics,
    pub(crate) paren: Group,
    pub(crate) inputs: Vec<(FnArg, Option<Punct>)>,
    /// The `...` of a variadic function, with its pattern and attributes.
    pub(crate) variadic: TokenStream,
    /// `-> Type`, the arrow included.
    pub(crate) output: TokenStream,
    /// The type after the arrow.
    pub(crate) output_ty: Option<Vec<TokenTree>>,
}

/// One parameter of a function.
pub(crate) struct FnArg {
    pub(crate) attrs: Vec<Attribute>,
    /// The tokens after the attributes.
    pub(crate) tokens: Vec<TokenTree>,
    pub(crate) receiver: Option<Receiver>,
}

/// A `self` parameter: `self`, `&'a mut self` or `mut self: Type`.
pub(crate) struct Receiver {
    /// The type of a typed receiver.
    pub(crate) ty: Option<Vec<TokenTree>>,
}

impl ImplBlock {
    /// Reads an impl block, failing with the wording of the Rust parser for any other item.
    pub(crate) fn read(tokens: &[TokenTree]) -> Result<Self> {
        let mut cursor = Cursor::new(tokens, Span::call_site());
        let attrs = Attribute::read_outer(&mut cursor);
        let unsafety = cursor.eat_keyword("unsafe").cloned();
        let impl_token = cursor
            .eat_keyword("impl")
            .ok_or_else(|| cursor.error("expected `impl`"))?
            .clone();
        let mut generics = if starts_impl_generics(cursor.rest()) {
            Generics::read(&mut cursor)
        } else {
            Generics::default()
        };
        let polarity = match cursor.peek_nth(1) {
            Some(TokenTree::Group(group)) if group.delimiter() == Delimiter::Brace => None,
            _ => cursor.eat_punct('!').cloned(),
        };
        let trait_ = read_trait(&mut cursor);
        let self_ty = cursor.until(&|rest| match rest.first() {
            Some(TokenTree::Group(group)) => group.delimiter() == Delimiter::Brace,
            token => is_keyword(token, "where"),
        });
        generics.read_where(&mut cursor);
        let brace = cursor
            .eat_group(Delimiter::Brace)
            .ok_or_else(|| cursor.error("expected `{`"))?
            .clone();
        if !cursor.is_empty() {
            return Err(cursor.error("unexpected token"));
        }
        let mut body = Cursor::new(brace.trees(), brace.span_close());
        let inner_attrs = Attribute::read_inner(&mut body);
        let mut items = Vec::new();
        while !body.is_empty() {
            items.push(ImplItem::read(&mut body));
        }
        Ok(Self {
            attrs,
            unsafety,
            impl_token,
            generics,
            polarity,
            trait_,
            self_ty: ungroup(self_ty),
            brace,
            inner_attrs,
            items,
        })
    }

    /// `impl<...> !` as the block writes it, the trait path and self type left to the caller.
    pub(crate) fn impl_header(&self) -> TokenStream {
        let mut tokens = self.impl_token.to_token_stream();
        self.generics.to_tokens(&mut tokens);
        self.polarity.to_tokens(&mut tokens);
        tokens
    }

    /// The braces of the body, for writing a new body at their span.
    pub(crate) fn brace_span(&self) -> Span {
        self.brace.span()
    }
}

/// Whether `<` after `impl` starts generic parameters rather than a qualified self type.
fn starts_impl_generics(tokens: &[TokenTree]) -> bool {
    if !is_punct(tokens.first(), '<') {
        return false;
    }
    let name_end = if is_punct(tokens.get(1), '\'') { 3 } else { 2 };
    let after_name = tokens.get(name_end);
    // A `macro_rules!` lifetime fragment arrives in a group without delimiters.
    let lifetime_fragment = matches!(tokens.get(1), Some(TokenTree::Group(group))
        if group.delimiter() == Delimiter::None
            && is_punct(flatten_none(group.trees()).first(), '\''));
    is_punct(tokens.get(1), '>')
        || is_punct(tokens.get(1), '#')
        || is_keyword(tokens.get(1), "const")
        || lifetime_fragment
        || (matches!(tokens.get(name_end - 1), Some(TokenTree::Ident(_)))
            && matches!(after_name, Some(TokenTree::Punct(punct))
                if matches!(punct.as_char(), ':' | ',' | '>' | '=')))
}

/// The trait path and `for` of a trait impl, out of the group without delimiters that a
/// `macro_rules!` path fragment arrives in; nothing read for an inherent impl.
fn read_trait(cursor: &mut Cursor<'_>) -> Option<(Vec<TokenTree>, Ident)> {
    if let (Some(TokenTree::Group(group)), Some(TokenTree::Ident(for_token))) =
        (cursor.peek(), cursor.peek_nth(1))
    {
        let inner = group.trees();
        let path = flatten_none(inner);
        if group.delimiter() == Delimiter::None
            && is_keyword(cursor.peek_nth(1), "for")
            && path_length(&path) == Some(path.len())
        {
            cursor.advance(2);
            return Some((path.into_owned(), for_token.clone()));
        }
    }
    let length = path_length(cursor.rest())?;
    let for_token = match cursor.peek_nth(length) {
        Some(TokenTree::Ident(ident)) if is_keyword(cursor.peek_nth(length), "for") => {
            ident.clone()
        }
        _ => return None,
    };
    let path = cursor.advance(length).to_vec();
    cursor.next();
    Some((path, for_token))
}

/// The number of tokens of the path that `tokens` start with: segments with their generic
/// arguments, `Fn(...)` sugar without its return type.
fn path_length(tokens: &[TokenTree]) -> Option<usize> {
    let mut index = 0;
    if starts_path_sep(tokens) {
        index = 2;
    }
    loop {
        let TokenTree::Ident(ident) = tokens.get(index)? else {
            return None;
        };
        if !is_segment(ident) {
            return None;
        }
        index += 1;
        if starts_path_sep(&tokens[index..]) && is_punct(tokens.get(index + 2), '<') {
            index += 2;
        }
        if is_punct(tokens.get(index), '<') {
            index += angle_length(&tokens[index..])?;
        } else if let Some(TokenTree::Group(group)) = tokens.get(index) {
            if group.delimiter() == Delimiter::Parenthesis {
                index += 1;
            }
        }
        if !starts_path_sep(&tokens[index..]) {
            return Some(index);
        }
        index += 2;
    }
}

/// The number of tokens of the macro call that `tokens` start with, `a::m!(...)`, if any.
fn macro_call_length(tokens: &[TokenTree]) -> Option<usize> {
    let path = path_length(tokens)?;
    match (tokens.get(path), tokens.get(path + 1)) {
        (Some(TokenTree::Punct(bang)), Some(TokenTree::Group(_))) if bang.as_char() == '!' => {
            Some(path + 2)
        }
        _ => None,
    }
}

/// The number of tokens from the `<` that `tokens` start with to its `>`, both included.
fn angle_length(tokens: &[TokenTree]) -> Option<usize> {
    let mut depth = AngleDepth::default();
    for index in 0..tokens.len() {
        depth.step(
            index.checked_sub(1).map(|previous| &tokens[previous]),
            &tokens[index],
        );
        if depth.is_zero() {
            return Some(index + 1);
        }
    }
    None
}

/// Whether `ident` can be a segment of a path.
fn is_segment(ident: &Ident) -> bool {
    let text = ident.to_string();
    !is_keyword_text(&text) || matches!(text.as_str(), "self" | "Self" | "super" | "crate")
}

/// A segment of a path: its identifier and the tokens between its angle brackets.
pub(crate) type Segment<'a> = (&'a Ident, Option<&'a [TokenTree]>);

/// The segments of a path type without a qualified self, each with the tokens of its angle
/// bracketed arguments; `None` for any other type.
pub(crate) fn path_segments(tokens: &[TokenTree]) -> Option<Vec<Segment<'_>>> {
    if path_length(tokens)? != tokens.len() {
        return None;
    }
    let mut segments = Vec::new();
    let mut index = usize::from(starts_path_sep(tokens)) * 2;
    while index < tokens.len() {
        let TokenTree::Ident(ident) = &tokens[index] else {
            return None;
        };
        index += 1;
        if starts_path_sep(&tokens[index..]) && is_punct(tokens.get(index + 2), '<') {
            index += 2;
        }
        let mut arguments = None;
        if is_punct(tokens.get(index), '<') {
            let length = angle_length(&tokens[index..])?;
            arguments = Some(&tokens[index + 1..index + length - 1]);
            index += length;
        } else if matches!(tokens.get(index), Some(TokenTree::Group(_))) {
            index += 1;
        }
        segments.push((ident, arguments));
        index += 2;
    }
    Some(segments)
}

/// Whether `tokens` are a path type, `<T as Tr>::X` included, and no other type.
pub(crate) fn is_path_type(tokens: &[TokenTree]) -> bool {
    if is_punct(tokens.first(), '<') {
        let Some(length) = angle_length(tokens) else {
            return false;
        };
        let rest = &tokens[length..];
        return starts_path_sep(rest) && path_length(&rest[2..]) == Some(rest.len() - 2);
    }
    let Some(length) = path_length(tokens) else {
        return false;
    };
    length == tokens.len()
        || (is_punct(tokens.get(length), '-') && is_punct(tokens.get(length + 1), '>'))
}

/// `tokens` out of the groups without delimiters around all of them.
fn ungroup(tokens: &[TokenTree]) -> Vec<TokenTree> {
    match tokens {
        [TokenTree::Group(group)] if group.delimiter() == Delimiter::None => ungroup(group.trees()),
        tokens => tokens.to_vec(),
    }
}

impl ImplItem {
    /// Reads one item of an impl block, also one that a macro hands over whole as an `$item`
    /// fragment, in a group without delimiters.
    fn read(cursor: &mut Cursor<'_>) -> Self {
        if let Some(TokenTree::Group(group)) = cursor.peek() {
            if group.delimiter() == Delimiter::None {
                let mut inner_cursor = Cursor::new(group.trees(), group.span_close());
                let item = Self::read(&mut inner_cursor);
                if inner_cursor.is_empty() && !matches!(item, Self::Other(_)) {
                    cursor.next();
                    return item;
                }
            }
        }
        let start = *cursor;
        let attrs = Attribute::read_outer(cursor);
        let vis = Visibility::read(cursor);
        let defaultness = cursor.eat_keyword("default").cloned();
        let is_fn = {
            let mut ahead = *cursor;
            while is_keyword_among(ahead.peek(), &["const", "async", "unsafe", "safe"]) {
                ahead.next();
            }
            if ahead.eat_keyword("extern").is_some()
                && matches!(ahead.peek(), Some(TokenTree::Literal(_)))
            {
                ahead.next();
            }
            ahead.peek_keyword("fn")
        };
        if is_fn {
            if let Some(sig) = Signature::read(cursor) {
                if let Some(brace) = cursor.eat_block() {
                    let mut body_cursor = Cursor::new(brace.trees(), brace.span_close());
                    let mut attrs = attrs;
                    attrs.extend(Attribute::read_inner(&mut body_cursor));
                    return Self::Fn(Box::new(ImplItemFn {
                        attrs,
                        vis,
                        defaultness,
                        sig,
                        brace,
                    }));
                }
            }
        }
        // Whether the item is a const rather than a type, and its name.
        let named = match cursor.peek_nth(1) {
            Some(TokenTree::Ident(ident))
                if is_keyword_among(cursor.peek(), &["const", "type"]) =>
            {
                Some((cursor.peek_keyword("const"), ident.clone()))
            }
            _ => None,
        };
        if let Some(length) = macro_call_length(cursor.rest()) {
            cursor.advance(length);
        } else {
            // A const or type item ends at its `;`, whatever blocks its value holds; a
            // function may end with its braces.
            cursor.until(&|rest| {
                is_punct(rest.first(), ';')
                    || (named.is_none()
                        && matches!(rest.first(), Some(TokenTree::Group(group)) if group.delimiter() == Delimiter::Brace))
            });
            cursor.next();
        }
        if is_punct(cursor.peek(), ';') {
            cursor.next();
        }
        let read = &start.rest()[..start.rest().len() - cursor.rest().len()];
        let tokens = TokenStream::from(read);
        match named {
            Some((true, ident)) => Self::Const(tokens, ident),
            Some((false, ident)) => Self::Type(tokens, ident),
            None => Self::Other(tokens),
        }
    }
}

impl ToTokens for ImplItemFn {
    fn to_tokens(&self, tokens: &mut TokenStream) {
        self.outer_attrs().to_tokens(tokens);
        self.vis.to_tokens(tokens);
        self.defaultness.to_tokens(tokens);
        self.sig.to_tokens(tokens);
        self.brace.to_tokens(tokens);
    }
}

impl ImplItemFn {
    /// The outer attributes; the inner ones stand in the body.
    pub(crate) fn outer_attrs(&self) -> Vec<&Attribute> {
        let mut outer = Vec::new();
        for attr in &self.attrs {
            if !attr.is_inner() {
                outer.push(attr);
            }
        }
        outer
    }

    /// `vis default` as the method writes them.
    pub(crate) fn vis_and_defaultness(&self) -> TokenStream {
        let mut tokens = self.vis.to_token_stream();
        self.defaultness.to_tokens(&mut tokens);
        tokens
    }

    /// The body as the compiler handed it over, its braces included.
    pub(crate) fn body(&self) -> &Group {
        &self.brace
    }
}

impl Signature {
    /// Reads the signature up to the body.
    fn read(cursor: &mut Cursor<'_>) -> Option<Self> {
        let constness = cursor.eat_keyword("const").cloned();
        let asyncness = cursor.eat_keyword("async").cloned();
        let safety = cursor
            .eat_keyword("unsafe")
            .or_else(|| cursor.eat_keyword("safe"))
            .cloned();
        let mut abi = TokenStream::new();
        if let Some(extern_token) = cursor.eat_keyword("extern") {
            extern_token.to_tokens(&mut abi);
            if let Some(literal @ TokenTree::Literal(_)) = cursor.peek() {
                literal.to_tokens(&mut abi);
                cursor.next();
            }
        }
        let fn_token = cursor.eat_keyword("fn")?.clone();
        let ident = cursor.eat_ident()?.clone();
        let mut generics = Generics::read(cursor);
        let paren = cursor.eat_group(Delimiter::Parenthesis)?.clone();
        let (inputs, variadic) = read_inputs(&paren);
        let mut output = TokenStream::new();
        let mut output_ty = None;
        if is_punct(cursor.peek(), '-') && is_punct(cursor.peek_nth(1), '>') {
            output.append_trees(cursor.advance(2));
            let ty = cursor.until(&|rest| {
                block(rest.first()).is_some()
                    || is_keyword(rest.first(), "where")
                    || is_punct(rest.first(), ';')
            });
            output.append_trees(ty);
            output_ty = Some(ty.to_vec());
        }
        generics.read_where(cursor);
        Some(Self {
            constness,
            asyncness,
            safety,
            abi,
            fn_token,
            ident,
            generics,
            paren,
            inputs,
            variadic,
            output,
            output_ty,
        })
    }

    /// The tokens of the parameters, without the variadic part.
    pub(crate) fn input_tokens(&self) -> TokenStream {
        let mut tokens = TokenStream::new();
        for (arg, comma) in &self.inputs {
            arg.to_tokens(&mut tokens);
            comma.to_tokens(&mut tokens);
        }
        tokens
    }

    /// The signature with `fn_token` and the parameters `inputs` in place of its own.
    pub(crate) fn with(&self, fn_token: &Ident, inputs: TokenStream) -> TokenStream {
        let mut tokens = self.constness.to_token_stream();
        self.asyncness.to_tokens(&mut tokens);
        self.safety.to_tokens(&mut tokens);
        self.abi.to_tokens(&mut tokens);
        fn_token.to_tokens(&mut tokens);
        self.ident.to_tokens(&mut tokens);
        self.generics.to_tokens(&mut tokens);
        let mut params = inputs;
        if !self.variadic.is_empty() {
            if self.inputs.last().is_some_and(|(_, comma)| comma.is_none()) {
                params.push(TokenTree::Punct(Punct::new(
                    ',',
                    super::tokens::Spacing::Alone,
                )));
            }
            params.append(&self.variadic);
        }
        let mut paren = Group::new(Delimiter::Parenthesis, params);
        paren.set_span(self.paren.span());
        paren.to_tokens(&mut tokens);
        self.output.to_tokens(&mut tokens);
        self.generics.where_tokens().to_tokens(&mut tokens);
        tokens
    }
}

impl ToTokens for Signature {
    fn to_tokens(&self, tokens: &mut TokenStream) {
        let written = self.with(&self.fn_token, self.input_tokens());
        written.to_tokens(tokens);
    }
}

/// The parameters in `paren`, each with its comma, and the variadic `...` after them.
fn read_inputs(paren: &Group) -> (Vec<(FnArg, Option<Punct>)>, TokenStream) {
    let mut inputs = Vec::new();
    for (tokens, comma) in split_commas(paren.trees()) {
        inputs.push((FnArg::read(tokens), comma.cloned()));
    }
    let mut variadic = TokenStream::new();
    if inputs.last().is_some_and(|(arg, _)| arg.is_variadic()) {
        if let Some((arg, comma)) = inputs.pop() {
            arg.to_tokens(&mut variadic);
            comma.to_tokens(&mut variadic);
        }
    }
    (inputs, variadic)
}

impl FnArg {
    fn read(tokens: &[TokenTree]) -> Self {
        let mut cursor = Cursor::new(tokens, Span::call_site());
        let attrs = Attribute::read_outer(&mut cursor);
        let tokens = cursor.rest().to_vec();
        let receiver = Receiver::read(&mut cursor);
        Self {
            attrs,
            tokens,
            receiver,
        }
    }

    /// Whether this is the `...` of a variadic function, named or not.
    fn is_variadic(&self) -> bool {
        let dots = |tokens: &[TokenTree]| {
            matches!(tokens, [a, b, c]
                if is_punct(Some(a), '.') && is_punct(Some(b), '.') && is_punct(Some(c), '.'))
        };
        dots(&self.tokens)
            || matches!(&self.tokens[..], [_, TokenTree::Punct(colon), rest @ ..] if colon.as_char() == ':' && dots(rest))
    }
}

impl ToTokens for FnArg {
    fn to_tokens(&self, tokens: &mut TokenStream) {
        self.attrs.to_tokens(tokens);
        self.tokens[..].to_tokens(tokens);
    }
}

impl Receiver {
    fn read(cursor: &mut Cursor<'_>) -> Option<Self> {
        let reference = cursor.eat_punct('&').is_some();
        if reference && cursor.peek_punct('\'') {
            cursor.advance(2);
        }
        cursor.eat_keyword("mut");
        cursor.eat_keyword("self")?;
        let ty = match cursor.eat_punct(':') {
            Some(_) if !reference => Some(cursor.rest().to_vec()),
            Some(_) => return None,
            None if cursor.is_empty() => None,
            None => return None,
        };
        Some(Self { ty })
    }
}

#[cfg(test)]
mod tests {
    use super::{ImplBlock, ImplItem};
    use crate::syntax::{lex, spaced, Delimiter, Group, TokenTree};

    #[test]
    fn items_end_where_they_end() {
        let source = "impl Foo { const X: u8 = { 1 } + if a { 2 } else { 3 }; \
                      type A = [u8; { 4 }]; m! {} a::n!(); fn f(); fn g() {} }";
        let tokens: Vec<TokenTree> = lex(source).into_iter().collect();
        let item = ImplBlock::read(&tokens).expect("an impl block");
        let items: Vec<String> = item
            .items
            .iter()
            .map(|item| match item {
                ImplItem::Const(tokens, _)
                | ImplItem::Type(tokens, _)
                | ImplItem::Other(tokens) => spaced(tokens.clone()),
                ImplItem::Fn(_) => "fn".to_owned(),
            })
            .collect();
        let expected: Vec<String> = [
            "const X: u8 = { 1 } + if a { 2 } else { 3 };",
            "type A = [u8; { 4 }];",
            "m! {}",
            "a::n!();",
            "fn f();",
        ]
        .iter()
        .map(|item| spaced(lex(item)))
        .chain(["fn".to_owned()])
        .collect();
        assert_eq!(items, expected);
    }

    #[test]
    fn trait_path_from_a_fragment() {
        // `impl<T> $tr for Foo<T> {}`, the fragment `$tr` in a group without delimiters.
        for (fragment, trait_path, self_ty) in [
            ("PinnedDrop", Some("PinnedDrop"), "Foo<T>"),
            ("a::Tr<u8>", Some("a::Tr<u8>"), "Foo<T>"),
            ("dyn Tr", None, "dyn Tr for Foo<T>"),
        ] {
            let mut tokens: Vec<TokenTree> = lex("impl<T>").into_iter().collect();
            tokens.push(Group::new(Delimiter::None, lex(fragment)).into());
            tokens.extend(lex("for Foo<T> {}"));
            let item = ImplBlock::read(&tokens).expect("an impl block");
            let read = item
                .trait_
                .map(|(path, _)| spaced(path.into_iter().collect()));
            let expected = trait_path.map(|path| spaced(lex(path)));
            assert_eq!(read, expected, "trait for `{fragment}`");
            assert_eq!(
                spaced(item.self_ty.into_iter().collect()),
                spaced(lex(self_ty)),
                "self type for `{fragment}`"
            );
        }
    }
}
